// Seed inputs the data tree does not hold as they are. Small copies of the generated pictures and
// sounds: a fuzzer mutates a 24 x 18 picture or a few hundred samples far faster than the
// full-size files, and their headers keep every field the readers look at. And high-score tables
// as the game writes them.
//   fuzz_seeds OUT_DIR FILE...      each FILE (.bmp, .tga, .jpg, .png, .wav) into OUT_DIR, same
//   name fuzz_seeds --highscores OUT_DIR fresh.dat, the tables of a first start, and played.dat,
//   names
//                                   and scores of every length
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "audio/WaveFile.h"
#include "menu/Menu.h"
#include "platform/Files.h"
#include "tools/audio/WaveFiles.h"
#include "tools/kit/ImageFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace vz::content;

constexpr int kLongestSide = 24;
constexpr std::size_t kWaveFrames = 256;

void SmallPicture(const fs::path& from, const fs::path& to) {
  const TCanvas picture = ReadPicture(from.string());
  const float scale = static_cast<float>(kLongestSide) /
                      static_cast<float>(std::max(picture.Width(), picture.Height()));
  const TCanvas small =
      Resized(picture, std::max(1, static_cast<int>(static_cast<float>(picture.Width()) * scale)),
              std::max(1, static_cast<int>(static_cast<float>(picture.Height()) * scale)));
  const std::string ext = from.extension().string();
  if (ext == ".bmp") {
    WriteBmp24(to.string(), small);
  } else if (ext == ".tga") {
    WriteTga32(to.string(), small);
  } else if (ext == ".png") {
    WritePng(to.string(), small);
  } else {
    WriteJpeg(to.string(), small, 90);
  }
}

// The first frames of a 16-bit wave, in the generators' own layout.
void ShortWave(const fs::path& from, const fs::path& to) {
  vz::TWaveData wave;
  const auto bytes = vz::ReadFileIfExists(from.string());
  if (!bytes || !vz::ParseWave(*bytes, wave) || wave.BitsPerSample != 16 || wave.Channels < 1 ||
      wave.Channels > 2) {
    throw std::runtime_error(from.string() + ": not a 16-bit mono or stereo wave");
  }
  const std::size_t channels = wave.Channels;
  const std::size_t frames = std::min(kWaveFrames, wave.Samples.size() / (2 * channels));
  TSound sound;
  sound.Resize(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    for (std::size_t c = 0; c < channels; ++c) {
      const std::size_t at = 2 * (i * channels + c);
      const auto v = static_cast<std::int16_t>(wave.Samples[at] | wave.Samples[at + 1] << 8);
      (c == 0 ? sound.L : sound.R)[i] = static_cast<float>(v) / 32768.0F;
    }
    if (channels == 1) sound.R[i] = sound.L[i];
  }
  WriteWave(to.string(), sound, channels == 2);
}

void HighScoreSeeds(const fs::path& out) {
  vz::THighScoreTable table;
  for (auto& type : table) {
    for (vz::THighScoreEntry& e : type) e = {"Noname", 0};
  }
  vz::WriteFileAtomically((out / "fresh.dat").string(), vz::EncodeHighScores(table));
  std::int32_t points = 2147483647;
  std::string name = "Anonymous";
  for (auto& type : table) {
    for (vz::THighScoreEntry& e : type) {
      e = {name, points};
      points /= 7;
      name = name.size() >= 18 ? "" : name + static_cast<char>('a' + name.size());
    }
  }
  table[4][10].Points = -1;
  vz::WriteFileAtomically((out / "played.dat").string(), vz::EncodeHighScores(table));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT_DIR FILE...\n");
    return 2;
  }
  try {
    const bool highScores = std::string(argv[1]) == "--highscores";
    const fs::path out = argv[highScores ? 2 : 1];
    fs::create_directories(out);
    if (highScores) {
      HighScoreSeeds(out);
      return 0;
    }
    for (int i = 2; i < argc; ++i) {
      const fs::path from = argv[i];
      const fs::path to = out / from.filename();
      if (from.extension() == ".wav") {
        ShortWave(from, to);
      } else {
        SmallPicture(from, to);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
