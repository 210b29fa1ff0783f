/*
 * Steps one 64-bit global state and scrambles its old value into 32-bit outputs; integers and
 * reals draw from the same sequence, so their order decides the results.
 */
#include "platform/Random.h"

namespace vz {

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

std::uint64_t g_state = 0x853c49e6748fea9bULL;

// PCG-XSH-RR: 64-bit state, 32-bit output.
std::uint32_t Next() {
  const std::uint64_t old = g_state;
  g_state = old * kMultiplier + kIncrement;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
  const auto rot = static_cast<std::uint32_t>(old >> 59U);
  // The mask turns a left shift by 32, undefined when rot is 0, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32U - rot) & 31U));
}

}  // namespace

void SeedRandom(std::uint64_t seed) {
  g_state = 0;
  Next();
  g_state += seed;
  Next();
}

int Random(int n) {
  // Returns before Next, so the sequence does not move.
  if (n <= 0) return 0;
  // Multiply-shift: maps the 32-bit output onto 0..n-1 with a bias below 2^-32 * n.
  return static_cast<int>((static_cast<std::uint64_t>(Next()) * static_cast<std::uint64_t>(n)) >>
                          32U);
}

double RandomReal() { return static_cast<double>(Next()) * (1.0 / 4294967296.0); }

std::uint64_t RandomState() { return g_state; }

void SetRandomState(std::uint64_t state) { g_state = state; }

}  // namespace vz
