// The keyboard wrapper: the device's life (create, configure, acquire, release), the snapshot
// taken once per frame by a key poll, and the key-down test. What keys do is the polls' business.
#pragma once

#include "platform/Keyboard.h"

namespace vz {

// The snapshot the key polls read. One record lives for the whole run: start-up sets Ready once the
// keyboard is acquired (and again after a restore), shutdown clears it; every successful read
// replaces Keys.
struct TKeySnapshot {
  TKeyState Keys{};    // bit 7 of a byte is set while that scan code's key is down; zero at first
  bool Ready = false;  // the keyboard is acquired; the key polls do nothing while false
};

extern TKeySnapshot KeySnapshot;

// The source the wrapper reads (not owned). The application hands in its event keyboard; tests
// hand in their own.
void SetKeyboardSource(TKeyboardSource* source);

// Releases any previous device, then makes the keyboard object ready. False on failure.
bool CreateKeyboard();
// Creates the keyboard device for the window (not yet acquired). False on failure.
bool InitKeyboard();
// Acquires (true) or gives up (false) the device.
bool AcquireKeyboard(bool acquire);
// Fills KeySnapshot.Keys; after a lost device, acquires once and reads once more. False on failure.
bool ReadKeyboard();
// True when bit 7 of KeySnapshot.Keys[code] is set.
bool KeyIsDown(int code);
// Gives up and releases the device; safe when there is none.
void ReleaseKeyboard();

}  // namespace vz
