#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include "platform/Files.h"

namespace vz {

// A file on the desktop lasts once it is renamed into place.
bool KeepSavedFiles() { return true; }

// The kernel checks and renames in one step, so another process cannot slip a file in between.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

}  // namespace vz
