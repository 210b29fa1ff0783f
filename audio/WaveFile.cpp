/*
 * Picks the format fields and the samples out of a wave file's bytes, checking each length before
 * it reads.
 */
#include "audio/WaveFile.h"

#include <cstring>

namespace vz {

namespace {

// Reads from the highest byte down, so the bytes 44 AC (hex) give 0xAC44, which is 44100.
std::uint32_t Le(const std::string& b, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i)
    v = v << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

}  // namespace

bool ParseWave(const std::string& bytes, TWaveData& wave) {
  if (bytes.size() < 36) return false;
  wave.Channels = static_cast<std::uint16_t>(Le(bytes, 22, 2));
  wave.SamplesPerSec = Le(bytes, 24, 4);
  wave.AvgBytesPerSec = Le(bytes, 28, 4);
  wave.BlockAlign = static_cast<std::uint16_t>(Le(bytes, 32, 2));
  wave.BitsPerSample = static_cast<std::uint16_t>(Le(bytes, 34, 2));
  for (std::size_t p = 34; p + 8 <= bytes.size(); ++p) {
    if (std::memcmp(bytes.data() + p, "data", 4) != 0) continue;
    const std::uint32_t n = Le(bytes, p + 4, 4);
    // Subtracting cannot wrap, since the loop keeps p + 8 within the size; a huge n is simply
    // refused.
    if (bytes.size() - (p + 8) < n) return false;
    wave.Samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(p + 8),
                        bytes.begin() + static_cast<std::ptrdiff_t>(p + 8 + n));
    return true;
  }
  return false;
}

}  // namespace vz
