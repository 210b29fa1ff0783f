// The wave layout the game reads: the format fields at offsets 22 to 35, then the sample data
// after the first "data" tag found by a byte-wise scan from offset 34. Nothing else of the RIFF
// structure is read, so a longer format chunk or extra chunks before the samples still load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vz {

struct TWaveData {
  std::uint16_t Channels = 0;
  std::uint32_t SamplesPerSec = 0;
  std::uint32_t AvgBytesPerSec = 0;
  std::uint16_t BlockAlign = 0;
  std::uint16_t BitsPerSample = 0;
  std::vector<std::uint8_t> Samples;
};

// Reads a wave file's bytes. False when they end before the format fields, before a "data" tag,
// or before the number of sample bytes the tag announces.
bool ParseWave(const std::string& bytes, TWaveData& wave);

}  // namespace vz
