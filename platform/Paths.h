// Where the game's files are. Data files are read relative to the current directory, which the
// program sets to its game directory at start: the executable's folder when the data tree is
// there (a portable or development copy), else ../share/vexel-zuriz beside the executable (an
// installed game), else what --data-dir names. The player's files go to the user folders: the
// game directory of a portable copy when it is writable, otherwise the XDG folders (config.ini
// under $XDG_CONFIG_HOME/vexel-zuriz, highscores.dat, debug.txt and result.txt under
// $XDG_DATA_HOME/vexel-zuriz); --user-dir puts them all in one folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vz {

// The game's data tree, found from the executable's folder.
struct TGameDir {
  std::string Dir;
  bool Installed = false;  // found under ../share/vexel-zuriz: never a place for player files
};

// The executable's folder when it holds the data tree, else ../share/vexel-zuriz beside it when
// that does; else the executable's folder (start-up then names the first missing file).
TGameDir FindGameDir(const std::string& executableDir);
// The folders FindGameDir looks in, in its order.
std::vector<std::string> GameDirCandidates(const std::string& executableDir);
// Whether a folder holds the data tree (its model list, data/models.dat).
bool HoldsDataTree(const std::string& dir);

// The folders of the player's files: config.ini in Config, everything else in Data.
struct TUserDirs {
  std::string Config;
  std::string Data;
  bool operator==(const TUserDirs&) const = default;
};

// The choice of user folders, given whether the game directory takes the player's files (a
// portable copy whose folder is writable) and how to read an environment variable. XDG variables
// that are unset, empty or relative are ignored, as the XDG base directory rules say; without
// HOME either, the game directory serves.
TUserDirs ChooseUserDirs(const std::string& gameDir, bool portable,
                         const std::function<const char*(const char*)>& getEnv);

// The user folders of a run without --user-dir, from the real environment; creates them.
TUserDirs DefaultUserDirs(const TGameDir& game);

// Sets the folders the player's files are written to ("" = the current directory).
void SetUserDirs(const TUserDirs& dirs);
// One folder for every file of the player's (--user-dir, tests).
void SetUserDir(const std::string& dir);
const TUserDirs& UserDirs();
// A file of the player's in the data folder, e.g. UserFile("highscores.dat").
std::string UserFile(const std::string& name);
// A file of the player's in the config folder, e.g. ConfigFile("config.ini").
std::string ConfigFile(const std::string& name);

}  // namespace vz
