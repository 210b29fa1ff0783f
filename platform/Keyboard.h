// The keyboard as the game sees it: a 256-byte snapshot indexed by DirectInput scan-code numbers,
// bit 7 set while a key is down. A keyboard source delivers the snapshot; the game's own source
// keeps it from key events (the window's, or a script's), and reading fails while the window
// does not have the focus.
#pragma once

#include <array>
#include <cstdint>

namespace vz {

// Scan codes of the PC keyboard, DirectInput numbering (the ones the game reads, and the rest of
// the main block for completeness of the mapping).
enum TScanCode : int {
  DIK_ESCAPE = 1,
  DIK_1 = 2,
  DIK_2 = 3,
  DIK_3 = 4,
  DIK_4 = 5,
  DIK_5 = 6,
  DIK_6 = 7,
  DIK_7 = 8,
  DIK_8 = 9,
  DIK_9 = 10,
  DIK_0 = 11,
  DIK_MINUS = 12,
  DIK_EQUALS = 13,
  DIK_BACK = 14,
  DIK_TAB = 15,
  DIK_Q = 16,
  DIK_W = 17,
  DIK_E = 18,
  DIK_R = 19,
  DIK_T = 20,
  DIK_Y = 21,
  DIK_U = 22,
  DIK_I = 23,
  DIK_O = 24,
  DIK_P = 25,
  DIK_LBRACKET = 26,
  DIK_RBRACKET = 27,
  DIK_RETURN = 28,
  DIK_LCONTROL = 29,
  DIK_A = 30,
  DIK_S = 31,
  DIK_D = 32,
  DIK_F = 33,
  DIK_G = 34,
  DIK_H = 35,
  DIK_J = 36,
  DIK_K = 37,
  DIK_L = 38,
  DIK_SEMICOLON = 39,
  DIK_APOSTROPHE = 40,
  DIK_GRAVE = 41,
  DIK_LSHIFT = 42,
  DIK_BACKSLASH = 43,
  DIK_Z = 44,
  DIK_X = 45,
  DIK_C = 46,
  DIK_V = 47,
  DIK_B = 48,
  DIK_N = 49,
  DIK_M = 50,
  DIK_COMMA = 51,
  DIK_PERIOD = 52,
  DIK_SLASH = 53,
  DIK_RSHIFT = 54,
  DIK_MULTIPLY = 55,
  DIK_LMENU = 56,
  DIK_SPACE = 57,
  DIK_CAPITAL = 58,
  DIK_F1 = 59,
  DIK_F2 = 60,
  DIK_F3 = 61,
  DIK_F4 = 62,
  DIK_F5 = 63,
  DIK_F6 = 64,
  DIK_F7 = 65,
  DIK_F8 = 66,
  DIK_F9 = 67,
  DIK_F10 = 68,
  DIK_NUMLOCK = 69,
  DIK_SCROLL = 70,
  DIK_F11 = 87,
  DIK_F12 = 88,
  DIK_NUMPADENTER = 156,
  DIK_RCONTROL = 157,
  DIK_RMENU = 184,
  DIK_PAUSE = 197,
  DIK_HOME = 199,
  DIK_UP = 200,
  DIK_PRIOR = 201,
  DIK_LEFT = 203,
  DIK_RIGHT = 205,
  DIK_END = 207,
  DIK_DOWN = 208,
  DIK_NEXT = 209,
  DIK_INSERT = 210,
  DIK_DELETE = 211,
};

using TKeyState = std::array<std::uint8_t, 256>;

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
  // Copies the 256 key bytes; kKeyReadOk, kKeyReadInputLost or another failure.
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

  // A key event, real or scripted.
  void SetKey(int scanCode, bool down);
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
  TKeyState keys_{};
  bool open_ = false;
  bool acquired_ = false;
  bool focused_ = true;
  bool loseInput_ = false;
  bool failAcquire_ = false;
};

}  // namespace vz
