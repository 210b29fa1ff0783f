// Wave files for the sound generators: writing the canonical 16-bit PCM RIFF/WAVE layout the
// game reads, and reading the mono speech that a speech synthesiser writes to a pipe (whose stream
// header leaves the chunk sizes open, so the samples run to the end of the bytes).
#pragma once

#include <string>
#include <vector>

#include "tools/audio/Signal.h"

namespace vz::content {

// Writes a 44-byte-header PCM file at kSampleRate, 16 bits, stereo or (the mean of both
// channels) mono. Samples are rounded to nearest and clamped. Throws std::runtime_error naming
// the file when it cannot be written.
void WriteWave(const std::string& path, const TSound& sound, bool stereo);

// 16-bit PCM samples of the first channel, scaled to -1..1, and their sample rate.
struct TPcm {
  int Rate = 0;
  std::vector<float> Samples;
};
// Reads 16-bit PCM wave bytes; the data chunk runs to the end of the bytes when its size is
// larger, or zero (as a synthesiser writing to a pipe leaves it). Throws std::runtime_error when
// the bytes are not such a file.
TPcm ReadPcm(const std::string& bytes);

}  // namespace vz::content
