// The background music: twelve themes played one after the other.
#pragma once

namespace vz {

inline constexpr int kThemeCount = 12;

extern int MusicVolume;   // volume step 0 (silent) to 9
extern int StartTheme;    // the theme to start with (0..11), from the settings
extern int CurrentTheme;  // the theme playing now; saved as the next run's StartTheme

// True when the current theme has finished playing.
bool ThemeStopped();
// Starts the next theme when it is time for it.
void NextThemeIfDue();

}  // namespace vz
