/*
 * Converts sounds to the bytes of 16-bit PCM wave files and such bytes back to samples. Writing
 * rounds each float to an integer, appends it low byte first to one string, and puts that string
 * on disk in a single write. Reading walks the chunks in order and needs the format chunk before
 * the data chunk, since the channel count sets the step between frames.
 */
#include "tools/audio/WaveFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "tools/kit/ImageFiles.h"

namespace vz::content {

namespace {

void PutLe(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// The unsigned cast stops a char of 0x80 or more from spreading its sign into the higher bytes.
// The range is not checked here, so callers keep at + bytes inside the string.
std::uint32_t GetLe(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | std::uint8_t(b[at + std::size_t(i)]);
  return v;
}

// 0.5 gives 16383.5, which rounds to 16384; -1 gives -32767, so -32768 is never written.
std::int16_t ToPcm(float v) {
  return std::int16_t(std::clamp(std::lround(double(v) * 32767.0), -32767L, 32767L));
}

}  // namespace

void WriteWave(const std::string& path, const TSound& sound, bool stereo) {
  const std::uint32_t channels = stereo ? 2 : 1;
  const std::uint32_t dataBytes = std::uint32_t(sound.Frames() * channels * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size does not count its own first 8 bytes: 44 - 8 = 36, plus the samples.
  PutLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, channels, 2);
  PutLe(out, kSampleRate, 4);
  PutLe(out, kSampleRate * channels * 2, 4);
  PutLe(out, channels * 2, 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, dataBytes, 4);
  for (std::size_t i = 0; i < sound.Frames(); ++i) {
    if (stereo) {
      PutLe(out, std::uint16_t(ToPcm(sound.L[i])), 2);
      PutLe(out, std::uint16_t(ToPcm(sound.R[i])), 2);
    } else {
      PutLe(out, std::uint16_t(ToPcm(0.5f * (sound.L[i] + sound.R[i]))), 2);
    }
  }
  MakeParentFolders(path);
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), std::streamsize(out.size()));
  // A failed open or write leaves the stream failed, so this one test covers both as well as the
  // flush.
  if (!file.flush()) throw std::runtime_error("cannot write " + path);
}

TPcm ReadPcm(const std::string& bytes) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    throw std::runtime_error("not a RIFF/WAVE stream");
  TPcm pcm;
  int channels = 0;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string tag = bytes.substr(at, 4);
    const std::size_t size = GetLe(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    if (tag == "fmt " && body + 16 <= bytes.size()) {
      if (GetLe(bytes, body, 2) != 1 || GetLe(bytes, body + 14, 2) != 16)
        throw std::runtime_error("not 16-bit PCM");
      channels = int(GetLe(bytes, body + 2, 2));
      pcm.Rate = int(GetLe(bytes, body + 4, 4));
    } else if (tag == "data") {
      if (channels < 1) break;
      // A stream written to a pipe cannot go back to fill in its size: zero or too large means
      // the samples run to the end of the bytes.
      const std::size_t end = size == 0 ? bytes.size() : std::min(bytes.size(), body + size);
      const std::size_t stride = 2 * std::size_t(channels);
      for (std::size_t p = body; p + stride <= end; p += stride)
        pcm.Samples.push_back(float(std::int16_t(GetLe(bytes, p, 2))) / 32768.0f);
      return pcm;
    }
    // An odd chunk is followed by a padding byte its size does not count: a size of 5 moves the
    // walk on by 6.
    at = body + size + (size & 1);
  }
  throw std::runtime_error("no 16-bit PCM samples");
}

}  // namespace vz::content
