// The keyboard as the game sees it: a 256-byte snapshot indexed by DirectInput scan-code numbers,
// bit 7 set while a key is down. A keyboard source delivers the snapshot; the game's own source
// keeps it from key events (the window's, or a script's), and reading fails while the window
// does not have the focus. A key that went down since the previous read reads as down once even
// when it is already up again, so a tap shorter than a frame still acts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vz {

// Scan codes of the PC keyboard, DirectInput numbering (the ones the game reads, and the rest of
// the main block for completeness of the mapping).
enum TScanCode : int {
  SC_ESCAPE = 1,
  SC_1 = 2,
  SC_2 = 3,
  SC_3 = 4,
  SC_4 = 5,
  SC_5 = 6,
  SC_6 = 7,
  SC_7 = 8,
  SC_8 = 9,
  SC_9 = 10,
  SC_0 = 11,
  SC_MINUS = 12,
  SC_EQUALS = 13,
  SC_BACK = 14,
  SC_TAB = 15,
  SC_Q = 16,
  SC_W = 17,
  SC_E = 18,
  SC_R = 19,
  SC_T = 20,
  SC_Y = 21,
  SC_U = 22,
  SC_I = 23,
  SC_O = 24,
  SC_P = 25,
  SC_LBRACKET = 26,
  SC_RBRACKET = 27,
  SC_RETURN = 28,
  SC_LCONTROL = 29,
  SC_A = 30,
  SC_S = 31,
  SC_D = 32,
  SC_F = 33,
  SC_G = 34,
  SC_H = 35,
  SC_J = 36,
  SC_K = 37,
  SC_L = 38,
  SC_SEMICOLON = 39,
  SC_APOSTROPHE = 40,
  SC_GRAVE = 41,
  SC_LSHIFT = 42,
  SC_BACKSLASH = 43,
  SC_Z = 44,
  SC_X = 45,
  SC_C = 46,
  SC_V = 47,
  SC_B = 48,
  SC_N = 49,
  SC_M = 50,
  SC_COMMA = 51,
  SC_PERIOD = 52,
  SC_SLASH = 53,
  SC_RSHIFT = 54,
  SC_MULTIPLY = 55,
  SC_LMENU = 56,
  SC_SPACE = 57,
  SC_CAPITAL = 58,
  SC_F1 = 59,
  SC_F2 = 60,
  SC_F3 = 61,
  SC_F4 = 62,
  SC_F5 = 63,
  SC_F6 = 64,
  SC_F7 = 65,
  SC_F8 = 66,
  SC_F9 = 67,
  SC_F10 = 68,
  SC_NUMLOCK = 69,
  SC_SCROLL = 70,
  SC_NUMPAD7 = 71,
  SC_NUMPAD8 = 72,
  SC_NUMPAD9 = 73,
  SC_SUBTRACT = 74,
  SC_NUMPAD4 = 75,
  SC_NUMPAD5 = 76,
  SC_NUMPAD6 = 77,
  SC_ADD = 78,
  SC_NUMPAD1 = 79,
  SC_NUMPAD2 = 80,
  SC_NUMPAD3 = 81,
  SC_NUMPAD0 = 82,
  SC_DECIMAL = 83,
  SC_F11 = 87,
  SC_F12 = 88,
  SC_NUMPADENTER = 156,
  SC_RCONTROL = 157,
  SC_DIVIDE = 181,
  SC_RMENU = 184,
  SC_PAUSE = 197,
  SC_HOME = 199,
  SC_UP = 200,
  SC_PRIOR = 201,
  SC_LEFT = 203,
  SC_RIGHT = 205,
  SC_END = 207,
  SC_DOWN = 208,
  SC_NEXT = 209,
  SC_INSERT = 210,
  SC_DELETE = 211,
};

// The DirectInput number of the key SDL calls name ("A", "Left", "Space", "Left Ctrl"; case does
// not count), or 0 when SDL knows no such key or the game has no number for it. Letters are the
// keys labelled so, whatever the layout.
int ScanCodeFromKeyName(const std::string& name);
// SDL's name of the key with that DirectInput number ("Left Ctrl"), "" when there is none.
std::string KeyNameOfScanCode(int code);

using TKeyState = std::array<std::uint8_t, 256>;

// The bits of a snapshot byte: down in this read (held, or pressed since the previous read),
// pressed since the previous read (a new press, even of a key that was down at that read too), and
// who pressed it: the keyboard (or a script), a game controller, or both.
inline constexpr std::uint8_t kKeyDownBit = 0x80;
inline constexpr std::uint8_t kKeyPressedBit = 0x01;
inline constexpr std::uint8_t kKeyByKeyboardBit = 0x02;
inline constexpr std::uint8_t kKeyByPadBit = 0x04;

// A down key the keyboard holds; a byte that names nobody (a snapshot made by hand) counts as the
// keyboard's.
inline bool DownByKeyboard(std::uint8_t key) {
  return (key & kKeyDownBit) != 0 && ((key & kKeyByKeyboardBit) != 0 || (key & kKeyByPadBit) == 0);
}
// A down key a game controller holds.
inline bool DownByPad(std::uint8_t key) {
  return (key & kKeyDownBit) != 0 && (key & kKeyByPadBit) != 0;
}

// Result of a state read: 0 success, negative failure.
inline constexpr int kKeyReadOk = 0;
inline constexpr int kKeyReadInputLost = -2147024866;  // 0x8007001E: acquire again, then retry
inline constexpr int kKeyReadNotAcquired = -2147024891;

// A source of keyboard snapshots.
class TKeyboardSource {
 public:
  virtual ~TKeyboardSource() = default;
  // Creates the device for the window; false on failure.
  virtual bool Open() = 0;
  // Acquires (true) or gives up (false) the device; false when that fails.
  virtual bool Acquire(bool acquire) = 0;
  // Copies the 256 key bytes (kKeyDownBit, kKeyPressedBit) and starts a new span of presses;
  // kKeyReadOk, kKeyReadInputLost or another failure.
  virtual int GetState(TKeyState& state) = 0;
  virtual void Close() = 0;
};

// The game's source: a snapshot kept from key events. Reading needs the device opened, acquired
// and the window focused; losing the focus gives up the device, as a foreground-only device does.
class TEventKeyboard : public TKeyboardSource {
 public:
  bool Open() override;
  bool Acquire(bool acquire) override;
  int GetState(TKeyState& state) override;
  void Close() override;

  // A key event, real or scripted; byPad when a game controller presses or lets go of the key.
  // The key is down while the keyboard or a controller holds it.
  void SetKey(int scanCode, bool down, bool byPad = false);
  // The window gained or lost the focus.
  void SetFocus(bool focused);
  // Every key up (the window lost the focus, so key-up events may never come).
  void ReleaseAllKeys();
  // Makes the next read report a lost device once (tests).
  void LoseInputOnce() { loseInput_ = true; }
  // Makes Acquire fail (tests).
  void FailAcquire(bool fail) { failAcquire_ = fail; }

  bool Focused() const { return focused_; }
  const TKeyState& Keys() const { return keys_; }

 private:
  TKeyState keys_{};     // kKeyDownBit and who holds it while a key is down
  TKeyState presses_{};  // who pressed the keys that went down since the previous read
  bool open_ = false;
  bool acquired_ = false;
  bool focused_ = true;
  bool loseInput_ = false;
  bool failAcquire_ = false;
};

}  // namespace vz
