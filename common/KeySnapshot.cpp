#include "common/KeySnapshot.h"

namespace vz {

TKeySnapshot KeySnapshot;

namespace {

TKeyboardSource* g_source = nullptr;  // the platform's keyboard
bool g_created = false;               // the keyboard object exists
bool g_deviceOpen = false;            // a keyboard device exists

}  // namespace

void SetKeyboardSource(TKeyboardSource* source) { g_source = source; }

bool CreateKeyboard() {
  ReleaseKeyboard();
  if (g_source == nullptr) return false;
  g_created = true;
  return true;
}

bool InitKeyboard() {
  if (!g_created || g_source == nullptr) return false;
  // A previous device is dropped, not given up: opening anew replaces it.
  g_deviceOpen = g_source->Open();
  return g_deviceOpen;
}

bool AcquireKeyboard(bool acquire) {
  if (!g_deviceOpen) return false;
  return g_source->Acquire(acquire);
}

bool ReadKeyboard() {
  if (!g_deviceOpen) return false;
  int result = g_source->GetState(KeySnapshot.Keys);
  if (result == kKeyReadInputLost && g_source->Acquire(true))
    result = g_source->GetState(KeySnapshot.Keys);
  if (result != kKeyReadOk) return false;
  for (std::size_t k = 0; k < KeySnapshot.Keys.size(); ++k) {
    std::uint8_t& key = KeySnapshot.Keys[k];
    std::uint8_t& heldOver = KeySnapshot.HeldOver[k];
    if ((key & kKeyDownBit) == 0 || (key & kKeyPressedBit) != 0) heldOver = 0;
    if (heldOver != 0) key = 0;
  }
  return true;
}

void HoldOverKeys() {
  if (!KeySnapshot.Ready) return;
  // Reading first drops the presses nobody polled (the input was locked during a fade).
  ReadKeyboard();
  for (std::size_t k = 0; k < KeySnapshot.Keys.size(); ++k) {
    if ((KeySnapshot.Keys[k] & kKeyDownBit) != 0) KeySnapshot.HeldOver[k] = 1;
  }
}

void HoldOverKey(int code) {
  if (KeyIsDown(code)) KeySnapshot.HeldOver[static_cast<std::size_t>(code)] = 1;
}

bool KeyIsDown(int code) {
  if (code < 0 || code > 255) return false;
  return (KeySnapshot.Keys[static_cast<std::size_t>(code)] & 0x80U) == 0x80U;
}

void ReleaseKeyboard() {
  if (!g_created) return;
  if (g_deviceOpen && g_source != nullptr) {
    g_source->Acquire(false);
    g_source->Close();
  }
  g_deviceOpen = false;
  g_created = false;
}

}  // namespace vz
