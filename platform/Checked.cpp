/*
 * Turns a bad index or an overflowing sum into an exception whose message carries the numbers
 * involved.
 */
#include "platform/Checked.h"

namespace vz {

void ThrowRangeError(long index, long lo, long hi) {
  throw RangeError("range check error: index " + std::to_string(index) + " outside " +
                   std::to_string(lo) + ".." + std::to_string(hi));
}

std::int32_t CheckedAdd(std::int32_t a, std::int32_t b) {
  std::int32_t sum = 0;
  // True on overflow: 2147483647 + 1 throws.
  if (__builtin_add_overflow(a, b, &sum)) {
    throw OverflowError("arithmetic overflow: " + std::to_string(a) + " + " + std::to_string(b));
  }
  return sum;
}

}  // namespace vz
