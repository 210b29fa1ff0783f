/*
 * Turns a seed into a repeatable number sequence and smooth noise over the plane. The noise uses
 * the sequence once, to shuffle its table; sampling then only reads that table, so points may be
 * asked for in any order.
 */
#include "tools/kit/Noise.h"

#include <cmath>

namespace vz::content {

std::uint64_t TRandom::Next() {
  std::uint64_t z = (State_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 24 bits, which a float holds exactly, so the result cannot round up to 1.
float TRandom::Real() { return float(Next() >> 40) / float(1u << 24); }

float TRandom::Range(float lo, float hi) { return lo + (hi - lo) * Real(); }

// n must be above zero, as it is the divisor.
int TRandom::Below(int n) { return int(Next() % std::uint64_t(n)); }

TNoise::TNoise(std::uint64_t seed) {
  TRandom random(seed);
  std::array<std::uint8_t, 256> p{};
  for (int i = 0; i < 256; ++i) p[std::size_t(i)] = std::uint8_t(i);
  for (int i = 255; i > 0; --i) std::swap(p[std::size_t(i)], p[std::size_t(random.Below(i + 1))]);
  // The second copy saves a wrap: the largest index is 255 + 255 + 1 = 511.
  for (std::size_t i = 0; i < 512; ++i) Perm_[i] = p[i & 255];
}

namespace {

float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Dot product of the offset with one of eight gradient directions.
float Gradient(std::uint8_t hash, float x, float y) {
  switch (hash & 7) {
    case 0:
      return x + y;
    case 1:
      return x - y;
    case 2:
      return -x + y;
    case 3:
      return -x - y;
    case 4:
      return 1.4142135f * x;
    case 5:
      return -1.4142135f * x;
    case 6:
      return 1.4142135f * y;
    default:
      return -1.4142135f * y;
  }
}

}  // namespace

float TNoise::At(float x, float y) const {
  const float fx = std::floor(x), fy = std::floor(y);
  // The mask also wraps negatives: floor(-0.5) is -1, and -1 & 255 is 255.
  const std::size_t xi = std::size_t(int(fx) & 255), yi = std::size_t(int(fy) & 255);
  const float tx = x - fx, ty = y - fy;
  const std::uint8_t aa = Perm_[Perm_[xi] + yi], ab = Perm_[Perm_[xi] + yi + 1];
  const std::uint8_t ba = Perm_[Perm_[xi + 1] + yi], bb = Perm_[Perm_[xi + 1] + yi + 1];
  const float u = Fade(tx), v = Fade(ty);
  const float x1 = Gradient(aa, tx, ty) + (Gradient(ba, tx - 1, ty) - Gradient(aa, tx, ty)) * u;
  const float x2 =
      Gradient(ab, tx, ty - 1) + (Gradient(bb, tx - 1, ty - 1) - Gradient(ab, tx, ty - 1)) * u;
  // All eight gradients have length √2; this factor scales them to one.
  return (x1 + (x2 - x1) * v) * 0.7071f;
}

float TNoise::Fractal(float x, float y, int octaves, float gain) const {
  float sum = 0, amplitude = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    // Each layer is shifted so the layers' lattices do not line up.
    sum += amplitude * At(x + 17.31f * float(i), y - 9.73f * float(i));
    total += amplitude;
    amplitude *= gain;
    x *= 2.03f;
    y *= 2.03f;
  }
  // With gain 0.5 and three octaves the total is 1.75. At least one octave is needed, or this is 0
  // / 0.
  return sum / total;
}

}  // namespace vz::content
