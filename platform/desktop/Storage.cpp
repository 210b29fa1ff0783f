#include "platform/Files.h"

namespace vz {

// A file on the desktop lasts once it is renamed into place.
bool KeepSavedFiles() { return true; }

}  // namespace vz
