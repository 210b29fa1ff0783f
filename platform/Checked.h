// Arrays indexed by the game's own 1-based (or otherwise offset) ranges, and checked integer
// arithmetic. An index outside the range raises RangeError instead of reading a neighbour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/Errors.h"

namespace vz {

[[noreturn]] void ThrowRangeError(long index, long lo, long hi);

// A fixed array whose valid indices are Lo..Hi inclusive.
template <typename T, long Lo, long Hi>
class CheckedArray {
  static_assert(Hi >= Lo);

 public:
  static constexpr long kLow = Lo;
  static constexpr long kHigh = Hi;
  static constexpr std::size_t kSize = static_cast<std::size_t>(Hi - Lo + 1);

  T& operator[](long i) { return items_[Offset(i)]; }
  const T& operator[](long i) const { return items_[Offset(i)]; }

  static constexpr bool InRange(long i) { return i >= Lo && i <= Hi; }

  // Iteration runs over the whole range in index order.
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  void Fill(const T& value) { items_.fill(value); }

  bool operator==(const CheckedArray&) const = default;

 private:
  static std::size_t Offset(long i) {
    if (!InRange(i)) ThrowRangeError(i, Lo, Hi);
    return static_cast<std::size_t>(i - Lo);
  }

  std::array<T, kSize> items_{};
};

// Throws RangeError unless lo <= value <= hi; returns value.
inline long CheckRange(long value, long lo, long hi) {
  if (value < lo || value > hi) ThrowRangeError(value, lo, hi);
  return value;
}

// 32-bit signed addition that raises OverflowError instead of wrapping.
std::int32_t CheckedAdd(std::int32_t a, std::int32_t b);

}  // namespace vz
