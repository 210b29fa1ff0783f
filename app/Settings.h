// The options and settings in config.ini, read and written in this one place. Section "Options"
// (display and controls) is only read; section "Settings" (what the options page changes, and the
// music theme) is read at start-up and written back when the options page is left and at
// shutdown. Every value is an integer; a
// missing file, section or key gives 0.
//
// Each value lives in the record of the module it drives, for the whole run:
//   DisplayOptions (below)         FullScreen, Use desktop settings, Resolution, VSync
//   GameState                      Rotation Speed, Keys Sensetive, Rotation
//   Music                          Music volume, Music Number (StartTheme in, CurrentTheme out)
//   SoundEffects                   Sound volume
//   Scene                          Brick Quality
//   ActionKeys                     section "Keys", read only
#pragma once

#include <string>

namespace vz {

struct TDisplayOptions {
  bool FullScreen = false;
  int ResolutionWidth = 0;  // 0 x 0: the screen's own size
  int ResolutionHeight = 0;
  bool VSync = true;  // wait for the vertical blank at each frame ("VSync" 0 turns it off)
};

// The application's own options: read by ReadOptions at start-up, used when the device is made.
extern TDisplayOptions DisplayOptions;

// The settings file (in the user's config folder).
std::string ConfigPath();

// On a first start, when the player's folder has no config.ini, it begins as a copy of the data
// tree's data/default-config.ini (audible volumes; a config.ini without them still gives 0).
// Raises InOutError when the copy cannot be read or written; without the file nothing is made.
void CopyDefaultSettings();
// The full-screen option alone, read when the window is created.
bool ReadFullScreenOption();
// Reads section "Options": display, vertical sync, rotation speed, key repeat. A rotation speed or
// key sensitivity outside 0..2 takes the value for 0, so a turn always ends and keys always repeat.
void ReadOptions();
// Reads section "Keys" into ActionKeys: per action (Left, Right, Turn, SoftDrop, Drop,
// DropNoGrace, Pause, Leave) one key name or several separated by commas. A missing entry keeps
// the standard keys; an entry that names no key is reported on stderr and in debug.txt and keeps
// them too. The game never writes this section.
void ReadKeyBindings();
// Reads section "Settings": volumes (clamped to 0..9), turn direction, brick quality and the
// starting theme (clamped to 0..11).
void ReadSettings();
// Writes section "Settings" back, keeping everything else in the file. Raises InOutError when
// the file cannot be written; the old file then stays as it was.
void WriteSettings();

}  // namespace vz
