// The keyboard wrapper: the device's life (create, configure, acquire, release), the snapshot
// taken once per frame by a key poll, and the key-down test. What keys do is the polls' business.
#pragma once

#include "platform/Keyboard.h"

namespace vz {

// Bit 7 of a byte is set while that scan code's key is down; all zero until the first read.
extern TKeyState KeyState;
// True once the keyboard has been acquired at start-up; the key polls do nothing while false.
extern bool KeyboardReady;

// The source the wrapper reads (not owned). The application hands in its event keyboard; tests
// hand in their own.
void SetKeyboardSource(TKeyboardSource* source);

// Releases any previous device, then makes the keyboard object ready. False on failure.
bool CreateKeyboard();
// Creates the keyboard device for the window (not yet acquired). False on failure.
bool InitKeyboard();
// Acquires (true) or gives up (false) the device.
bool AcquireKeyboard(bool acquire);
// Fills KeyState; after a lost device, acquires once and reads once more. False on failure.
bool ReadKeyboard();
// True when bit 7 of KeyState[code] is set.
bool KeyIsDown(int code);
// Gives up and releases the device; safe when there is none.
void ReleaseKeyboard();

}  // namespace vz
