/*
 * Settles where the game's data is read from and where the player's files go. FindGameDir picks
 * the data folder, and its result tells DefaultUserDirs whether the player's files may sit beside
 * the data. The chosen folders take effect only once they are passed to SetUserDirs; UserFile and
 * ConfigFile then build paths from that shared setting.
 */
#include "platform/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderName = "vexel-zuriz";

// Both folders are empty until one of the setters runs, and InFolder then returns the bare name,
// relative to the current directory.
TUserDirs g_userDirs;

std::string InFolder(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : (fs::path(dir) / name).string();
}

}  // namespace

bool HoldsDataTree(const std::string& dir) {
  // With an error code, a failed lookup counts as "not there" instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(fs::path(dir) / "data" / "models.dat", ec);
}

std::vector<std::string> GameDirCandidates(const std::string& executableDir) {
  const fs::path exe(executableDir);
  // For "/usr/bin" the second candidate is "/usr/share/vexel-zuriz".
  return {exe.string(), (exe.parent_path() / "share" / kFolderName).lexically_normal().string()};
}

TGameDir FindGameDir(const std::string& executableDir) {
  const std::vector<std::string> candidates = GameDirCandidates(executableDir);
  if (HoldsDataTree(candidates[0])) return {candidates[0], false};
  if (HoldsDataTree(candidates[1])) return {candidates[1], true};
  // Installed stays false here, although neither folder holds the data.
  return {candidates[0], false};
}

TUserDirs ChooseUserDirs(const std::string& gameDir, bool portable,
                         const std::function<const char*(const char*)>& getEnv) {
  if (portable) return {gameDir, gameDir};
  const char* home = getEnv("HOME");
  // With XDG_DATA_HOME unset and HOME "/home/player", the data folder becomes
  // "/home/player/.local/share/vexel-zuriz". Each variable is judged separately, so one may be
  // used while the other falls back.
  const auto base = [&](const char* variable, const char* underHome) -> std::string {
    const char* value = getEnv(variable);
    if (value != nullptr && value[0] == '/') return (fs::path(value) / kFolderName).string();
    if (home != nullptr && home[0] != '\0')
      return (fs::path(home) / underHome / kFolderName).string();
    return gameDir;
  };
  return {base("XDG_CONFIG_HOME", ".config"), base("XDG_DATA_HOME", ".local/share")};
}

TUserDirs DefaultUserDirs(const TGameDir& game) {
  // An installed copy is not portable even if its folder happens to be writable.
  const bool portable = !game.Installed && access(game.Dir.c_str(), W_OK) == 0;
  const TUserDirs dirs = ChooseUserDirs(game.Dir, portable, [](const char* name) {
    return static_cast<const char*>(std::getenv(name));
  });
  // A first start makes the folders; a failure shows later, naming the file it could not write.
  std::error_code ec;
  fs::create_directories(dirs.Config, ec);
  fs::create_directories(dirs.Data, ec);
  return dirs;
}

void SetUserDirs(const TUserDirs& dirs) { g_userDirs = dirs; }

void SetUserDir(const std::string& dir) { g_userDirs = {dir, dir}; }

const TUserDirs& UserDirs() { return g_userDirs; }

std::string UserFile(const std::string& name) { return InFolder(g_userDirs.Data, name); }

std::string ConfigFile(const std::string& name) { return InFolder(g_userDirs.Config, name); }

}  // namespace vz
