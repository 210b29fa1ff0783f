/*
 * Folds key events into one byte per key and hands out snapshots of them on request. SetKey
 * records the current holders and, separately, the new presses, which a successful GetState merges
 * and then clears. Open and then Acquire must succeed before a read does, and losing the focus
 * means acquiring again.
 */
#include "platform/Keyboard.h"

namespace vz {

bool TEventKeyboard::Open() {
  open_ = true;
  acquired_ = false;
  return true;
}

bool TEventKeyboard::Acquire(bool acquire) {
  if (!open_) return false;
  if (!acquire) {
    acquired_ = false;
    return true;
  }
  if (failAcquire_ || !focused_) return false;
  acquired_ = true;
  return true;
}

int TEventKeyboard::GetState(TKeyState& state) {
  if (!open_ || !acquired_ || !focused_) return kKeyReadNotAcquired;
  if (loseInput_) {
    loseInput_ = false;
    acquired_ = false;
    return kKeyReadInputLost;
  }
  for (std::size_t k = 0; k < state.size(); ++k) {
    // A keyboard tap that is over before the read leaves 0x02 in presses_ and 0 in keys_: this
    // read gives 0x83, the next 0.
    state[k] =
        presses_[k] != 0
            ? static_cast<std::uint8_t>(kKeyDownBit | kKeyPressedBit | presses_[k] | keys_[k])
            : keys_[k];
  }
  presses_.fill(0);
  return kKeyReadOk;
}

void TEventKeyboard::Close() {
  open_ = false;
  acquired_ = false;
}

void TEventKeyboard::SetKey(int scanCode, bool down, bool byPad) {
  if (scanCode < 0 || scanCode > 255) return;
  const auto k = static_cast<std::size_t>(scanCode);
  const std::uint8_t holder = byPad ? kKeyByPadBit : kKeyByKeyboardBit;
  // A repeated down from the same holder is no new press.
  if (down && (keys_[k] & holder) == 0) presses_[k] |= holder;
  // With both holding (0x86), a keyboard release leaves 0x84, still down.
  const auto holders = static_cast<std::uint8_t>(down ? keys_[k] | holder : keys_[k] & ~holder);
  keys_[k] = (holders & (kKeyByKeyboardBit | kKeyByPadBit)) != 0
                 ? static_cast<std::uint8_t>(holders | kKeyDownBit)
                 : 0;
}

void TEventKeyboard::SetFocus(bool focused) {
  focused_ = focused;
  if (!focused) {
    acquired_ = false;
    ReleaseAllKeys();
  }
}

void TEventKeyboard::ReleaseAllKeys() {
  keys_.fill(0);
  presses_.fill(0);
}

}  // namespace vz
