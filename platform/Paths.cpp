#include "platform/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vz {

namespace {

std::string g_userDir;

}  // namespace

void SetUserDir(const std::string& dir) { g_userDir = dir; }

const std::string& UserDir() { return g_userDir; }

std::string UserFile(const std::string& name) {
  if (g_userDir.empty()) return name;
  return (std::filesystem::path(g_userDir) / name).string();
}

std::string DefaultUserDir(const std::string& gameDir) {
  if (access(gameDir.c_str(), W_OK) == 0) return gameDir;
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return gameDir;
  }
  const std::filesystem::path dir = base / "vexel-zuriz";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir.string();
}

}  // namespace vz
