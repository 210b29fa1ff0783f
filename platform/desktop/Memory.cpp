#include "platform/Memory.h"

#include <malloc.h>

namespace vz {

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace vz
