#include <emscripten.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/Files.h"

namespace vz {

namespace {

// Copies the page's files into IndexedDB (the player's folder is mounted on IDBFS by the page
// before the game starts) and waits for it: 1 when it worked.
// clang-format off
EM_ASYNC_JS(int, SyncToStorage, (), {
  return await new Promise(resolve => FS.syncfs(false, error => resolve(error ? 0 : 1)));
});
// clang-format on

// The browser's C library starts with a file-creation mask of 0777, which gives every file the
// game saves no permissions at all: the page's file system then refuses to read it back, and the
// next start finds no settings (all volumes 0) and no high scores. New files get the usual
// rw-r--r-- instead, as on a desktop.
struct TUsualCreationMask {
  TUsualCreationMask() { umask(022); }
} g_usualCreationMask;

}  // namespace

bool KeepSavedFiles() { return SyncToStorage() == 1; }

// The page's file system lives in this tab alone, and the game runs on one thread: nothing can
// come between the look and the rename.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  struct stat taken {};
  if (lstat(to.c_str(), &taken) == 0) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace vz
