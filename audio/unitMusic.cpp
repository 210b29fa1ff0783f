#include "audio/unitMusic.h"

namespace vz {

// No music device is attached yet, so no theme is ever playing or due.
bool ThemeStopped() { return false; }
void NextThemeIfDue() {}

}  // namespace vz
