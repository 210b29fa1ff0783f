// Deterministic randomness for the generators: a small generator whose every output is defined
// here (so a picture comes out the same on every machine and library version) and smooth 2D
// gradient noise built on it.
#pragma once

#include <array>
#include <cstdint>

namespace vz::content {

// SplitMix64: a fixed seed gives a fixed sequence.
class TRandom {
 public:
  explicit TRandom(std::uint64_t seed) : State_(seed) {}
  std::uint64_t Next();
  float Real();                     // [0, 1)
  float Range(float lo, float hi);  // [lo, hi)
  int Below(int n);                 // 0..n-1

 private:
  std::uint64_t State_;
};

// Gradient (Perlin) noise in the plane with its own permutation, about -1..1, period 256.
class TNoise {
 public:
  explicit TNoise(std::uint64_t seed);
  float At(float x, float y) const;
  // Sum of `octaves` layers, each twice the frequency and `gain` times the amplitude of the
  // one before, normalised to about -1..1.
  float Fractal(float x, float y, int octaves, float gain = 0.5f) const;

 private:
  std::array<std::uint8_t, 512> Perm_{};
};

}  // namespace vz::content
