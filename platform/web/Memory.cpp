#include "platform/Memory.h"

namespace vz {

void ReturnFreedMemory() {}

}  // namespace vz
