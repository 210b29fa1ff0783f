#include "audio/unitMusic.h"

namespace vz {

int MusicVolume = 0;
int StartTheme = 0;
int CurrentTheme = 0;

// No music device is attached yet, so no theme is ever playing or due.
bool ThemeStopped() { return false; }
void NextThemeIfDue() {}

}  // namespace vz
