// Game controllers as keys. A pad's buttons and left stick press the keys a keyboard player
// would, so every rule, hold timer and menu reads them unchanged from the keyboard snapshot:
//   D-pad or left stick  arrows
//   south (A)            Space and Enter: the hard drop in a game, the choice in the menu, and
//                        "yes, leave" on the abort question (Enter means nothing else in a game)
//   east (B)             left Ctrl (the hard drop without grace)
//   north (Y)            Up (turn)
//   start                P (pause)
//   back                 Esc, which also answers "no" to the abort question
// A and back also type Enter (13) and Esc (27), as those keys do, for the name entry.
// No SDL here: the window hands over the pad's events in these terms.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace vz {

// The buttons in SDL's game-controller order (checked where SDL is seen).
enum class TPadButton {
  South,
  East,
  West,
  North,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};

enum class TPadAxis { LeftX, LeftY, Other };

// What a pad makes of one button: up to two keys (DirectInput numbers, 0 = none) and the
// character the key types when it goes down (0 = none).
struct TPadKeys {
  std::array<int, 2> ScanCodes{};
  std::uint8_t Character = 0;
};
TPadKeys PadButtonKeys(TPadButton button);

// A stick axis as a direction -1, 0 or +1. Past kStickPress it points; it keeps pointing until it
// comes back inside kStickRelease, so a stick resting near the threshold does not flicker, and
// a worn stick's drift inside the dead zone never moves a figure.
constexpr int kStickPress = 16000;  // of 32767
constexpr int kStickRelease = 10000;
int StickDirection(int previous, int value);

// One key change (or typed character) that pads cause.
struct TPadKeyEvent {
  int ScanCode = 0;  // 0: only a character
  bool Down = false;
  std::uint8_t Character = 0;
  bool operator==(const TPadKeyEvent&) const = default;
};

// Every pad's held buttons and stick directions, turned into key changes. A key stays down while
// anything on any pad holds it (the D-pad and the stick both pressing Left, two pads), and a pad
// that goes away lets go of what it held. Lives as long as the window.
class TPadKeyboard {
 public:
  void Button(int pad, TPadButton button, bool down, std::vector<TPadKeyEvent>* out);
  void Axis(int pad, TPadAxis axis, int value, std::vector<TPadKeyEvent>* out);
  void Removed(int pad, std::vector<TPadKeyEvent>* out);

 private:
  // A pad's sources of keys: its buttons, then the stick's four directions.
  static constexpr int kStickLeft = static_cast<int>(TPadButton::Count);
  static constexpr int kSources = kStickLeft + 4;
  struct TPad {
    std::array<bool, kSources> Held{};
    int StickX = 0, StickY = 0;
  };
  void Set(TPad& pad, int source, bool down, std::vector<TPadKeyEvent>* out);

  std::map<int, TPad> pads_;
  std::array<int, 256> holders_{};  // per scan code, how many sources hold it
};

}  // namespace vz
