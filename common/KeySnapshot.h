// The keyboard wrapper: the device's life (create, configure, acquire, release), the snapshot
// taken once per frame by a key poll, and the key-down test. What keys do is the polls' business.
#pragma once

#include "platform/Keyboard.h"

namespace vz {

// The snapshot the key polls read. One record lives for the whole run: start-up sets Ready once the
// keyboard is acquired (and again after a restore), shutdown clears it; every successful read
// replaces Keys.
struct TKeySnapshot {
  TKeyState Keys{};      // bit 7 of a byte is set while that scan code's key is down; zero at first
  TKeyState HeldOver{};  // non-zero: the key was down when the screen changed; it reads as up until
                         // it is released or pressed anew
  bool Ready = false;    // the keyboard is acquired; the key polls do nothing while false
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
// Fills KeySnapshot.Keys (held-over keys read as up); after a lost device, acquires once and reads
// once more. False on failure.
bool ReadKeyboard();
// A new screen takes over the keys (a game starts or ends, the menu comes back): the keys down now,
// and taps made while nobody polled, do not act on it until they are pressed again.
void HoldOverKeys();
// The same for one key, without a new read: when it is down now, it reads as up until it is
// released or pressed anew.
void HoldOverKey(int code);
// True when bit 7 of KeySnapshot.Keys[code] is set.
bool KeyIsDown(int code);
// Gives up and releases the device; safe when there is none.
void ReleaseKeyboard();

}  // namespace vz
