/*
 * Turns controller input into key events by counting holders for each scan code. Button and Axis
 * keep a held flag per source of each pad and pass changes through Set, which maps a source to its
 * keys and appends an event only when a key's first holder arrives or its last one leaves. Axis
 * first reduces the stick's value to a direction with StickDirection. Removed releases a pad's
 * sources by the same path, so the counts stay balanced.
 */
#include "platform/Gamepad.h"

#include "platform/Keyboard.h"

namespace vz {

// Buttons not listed here give no keys and no character, so Set records them as held without
// sending anything.
TPadKeys PadButtonKeys(TPadButton button) {
  switch (button) {
    case TPadButton::South:
      return {{SC_SPACE, SC_RETURN}, 13};
    case TPadButton::East:
      return {{SC_LCONTROL, 0}, 0};
    case TPadButton::North:
      return {{SC_UP, 0}, 0};
    case TPadButton::Start:
      return {{SC_P, 0}, 0};
    case TPadButton::Back:
      return {{SC_ESCAPE, 0}, 27};
    case TPadButton::DpadUp:
      return {{SC_UP, 0}, 0};
    case TPadButton::DpadDown:
      return {{SC_DOWN, 0}, 0};
    case TPadButton::DpadLeft:
      return {{SC_LEFT, 0}, 0};
    case TPadButton::DpadRight:
      return {{SC_RIGHT, 0}, 0};
    default:
      return {};
  }
}

// With 12000, between the two thresholds, a stick at rest stays 0 while one already at +1 stays
// +1. At -12000 that +1 becomes 0, as only the same side is kept.
int StickDirection(int previous, int value) {
  if (value <= -kStickPress) return -1;
  if (value >= kStickPress) return 1;
  // Between the thresholds a pointing stick keeps its direction; inside the dead zone it rests.
  if (previous < 0 && value <= -kStickRelease) return -1;
  if (previous > 0 && value >= kStickRelease) return 1;
  return 0;
}

void TPadKeyboard::Set(TPad& pad, int source, bool down, std::vector<TPadKeyEvent>* out) {
  bool& held = pad.Held[static_cast<std::size_t>(source)];
  // A repeated report must stop here, or one source would be counted twice and its key would never
  // come up.
  if (held == down) return;
  held = down;
  static constexpr int kStickKeys[4] = {SC_LEFT, SC_RIGHT, SC_UP, SC_DOWN};
  const TPadKeys keys = source >= kStickLeft ? TPadKeys{{kStickKeys[source - kStickLeft], 0}, 0}
                                             : PadButtonKeys(static_cast<TPadButton>(source));
  for (int code : keys.ScanCodes) {
    if (code == 0) continue;
    int& holders = holders_[static_cast<std::size_t>(code)];
    holders += down ? 1 : -1;
    // Left held by D-pad and stick counts 1, 2, 1, 0: one key-down at the first 1, one key-up at
    // 0.
    if ((down && holders == 1) || (!down && holders == 0)) out->push_back({code, down, 0});
  }
  // Characters ignore the count: each new press types one, even if another source already holds
  // the key.
  if (down && keys.Character != 0) out->push_back({0, true, keys.Character});
}

void TPadKeyboard::Button(int pad, TPadButton button, bool down, std::vector<TPadKeyEvent>* out) {
  // Sources from Count upwards belong to the stick, so a larger button must not reach Set.
  if (button >= TPadButton::Count) return;
  Set(pads_[pad], static_cast<int>(button), down, out);
}

void TPadKeyboard::Axis(int pad, TPadAxis axis, int value, std::vector<TPadKeyEvent>* out) {
  if (axis == TPadAxis::Other) return;
  TPad& p = pads_[pad];
  int& direction = axis == TPadAxis::LeftX ? p.StickX : p.StickY;
  direction = StickDirection(direction, value);
  // Sources: left, right for x; up, down for y (the stick's y grows downwards).
  const int first = kStickLeft + (axis == TPadAxis::LeftX ? 0 : 2);
  // Let go before pressing, so a flick from one side to the other never holds both.
  Set(p, direction < 0 ? first + 1 : first, false, out);
  // At rest both sides are let go; the call above released only the first.
  if (direction == 0) Set(p, first + 1, false, out);
  if (direction != 0) Set(p, direction < 0 ? first : first + 1, true, out);
}

void TPadKeyboard::Removed(int pad, std::vector<TPadKeyEvent>* out) {
  const auto it = pads_.find(pad);
  if (it == pads_.end()) return;
  for (int source = 0; source < kSources; ++source) Set(it->second, source, false, out);
  pads_.erase(it);
}

}  // namespace vz
