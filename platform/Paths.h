// Where the game's files are. Data files are read relative to the current directory, which the
// program sets to its game directory at start. The player's files (config.ini, highscores.dat,
// debug.txt, result.txt) go to the user directory: the game directory when it is writable (a
// portable install), else the XDG folders, else what --user-dir names.
#pragma once

#include <string>

namespace vz {

// The folder the player's files are written to ("" = the current directory).
void SetUserDir(const std::string& dir);
const std::string& UserDir();
// A file of the player's, e.g. UserFile("config.ini").
std::string UserFile(const std::string& name);

// The user directory a default run uses: gameDir when it is writable, otherwise
// $XDG_DATA_HOME/vexel-zuriz (or ~/.local/share/vexel-zuriz), created when missing.
std::string DefaultUserDir(const std::string& gameDir);

}  // namespace vz
