#include <emscripten.h>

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

}  // namespace

bool KeepSavedFiles() { return SyncToStorage() == 1; }

}  // namespace vz
