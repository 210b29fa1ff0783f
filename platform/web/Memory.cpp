/*
 * Leaves the heap alone: both calls return at once without effect.
 */
#include "platform/Memory.h"

namespace vz {

void ReturnFreedMemory() {}

void PadHeapGrowth() {}

}  // namespace vz
