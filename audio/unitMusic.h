// The background music: twelve themes played one after the other.
#pragma once

namespace vz {

// True when the current theme has finished playing.
bool ThemeStopped();
// Starts the next theme when it is time for it.
void NextThemeIfDue();

}  // namespace vz
