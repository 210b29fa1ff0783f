/*
 * Steers how glibc's heap shrinks and grows.
 */
#include "platform/Memory.h"

#include <malloc.h>

namespace vz {

void ReturnFreedMemory() { malloc_trim(0); }

// Setting this also switches off glibc's dynamic mmap threshold.
void PadHeapGrowth() { mallopt(M_TOP_PAD, 1 << 20); }

}  // namespace vz
