/*
 * Checks ParseWave against small WAVE files built in memory. Le writes the little-endian numbers,
 * Wave joins them into a whole file, and the table of cases varies the chunks or cuts the file
 * short. A case that should load is then compared by its samples and format fields.
 */
#include <gtest/gtest.h>

#include "audio/WaveFile.h"

namespace vz {
namespace {

// Lowest byte first: 22050 is 0x5622, so four bytes give 22 56 00 00. `size` may be at most 4, the
// width of `v`.
std::string Le(std::uint32_t v, int size) {
  std::string s;
  for (int i = 0; i < size; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A RIFF/WAVE file: mono 16-bit 22050 Hz, a format chunk of `fmtSize` bytes, `extra` chunks
// before the data, and `samples`.
std::string Wave(std::uint32_t fmtSize, const std::string& extra, const std::string& samples) {
  std::string fmt = Le(1, 2) + Le(1, 2) + Le(22050, 4) + Le(44100, 4) + Le(2, 2) + Le(16, 2);
  // The fields take 16 bytes; a size of 18 adds two zeros and moves the data tag from offset 36 to
  // 38.
  fmt.resize(fmtSize, '\0');
  const std::string body = "WAVEfmt " + Le(fmtSize, 4) + fmt + extra + "data" +
                           Le(static_cast<std::uint32_t>(samples.size()), 4) + samples;
  return "RIFF" + Le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

TEST(WaveFile, TheDataTagIsFoundByAByteWiseScanFromOffset34) {
  struct Case {
    const char* name;
    std::string file;
    bool loads;
    std::string samples;
  };
  const std::string pcm("\x01\x02\x03\x04", 4);
  // The canonical file is 48 bytes long. Cut to 40 it keeps the data tag but loses the size after
  // it; cut to 46 it holds two of the four sample bytes promised.
  const Case cases[] = {
      {"canonical", Wave(16, "", pcm), true, pcm},
      {"long format chunk", Wave(18, "", pcm), true, pcm},
      {"extra chunk first", Wave(16, "LIST" + Le(4, 4) + "abcd", pcm), true, pcm},
      // "data" inside another chunk is taken as the tag: its next four bytes are the size.
      {"data inside a chunk", Wave(16, "LIST" + Le(12, 4) + "data" + Le(2, 4) + "xy..", pcm), true,
       "xy"},
      {"ends before data", Wave(16, "", pcm).substr(0, 40), false, ""},
      {"ends inside the samples", Wave(16, "", pcm).substr(0, 46), false, ""},
      {"shorter than the format", std::string("RIFF"), false, ""},
  };
  for (const Case& c : cases) {
    TWaveData wave;
    EXPECT_EQ(ParseWave(c.file, wave), c.loads) << c.name;
    if (!c.loads) continue;
    EXPECT_EQ(std::string(wave.Samples.begin(), wave.Samples.end()), c.samples) << c.name;
    EXPECT_EQ(wave.Channels, 1) << c.name;
    EXPECT_EQ(wave.SamplesPerSec, 22050U);
    EXPECT_EQ(wave.AvgBytesPerSec, 44100U);
    EXPECT_EQ(wave.BlockAlign, 2);
    EXPECT_EQ(wave.BitsPerSample, 16);
  }
}

}  // namespace
}  // namespace vz
