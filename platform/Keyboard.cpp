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
  state = keys_;
  return kKeyReadOk;
}

void TEventKeyboard::Close() {
  open_ = false;
  acquired_ = false;
}

void TEventKeyboard::SetKey(int scanCode, bool down) {
  if (scanCode < 0 || scanCode > 255) return;
  keys_[static_cast<std::size_t>(scanCode)] = down ? 0x80 : 0;
}

void TEventKeyboard::SetFocus(bool focused) {
  focused_ = focused;
  if (!focused) {
    acquired_ = false;
    ReleaseAllKeys();
  }
}

void TEventKeyboard::ReleaseAllKeys() { keys_.fill(0); }

}  // namespace vz
