// highscores.dat through DecodeHighScores: any bytes give nothing (a damaged file) or tables whose
// names are at most 18 bytes without byte 255, and the tables written back by EncodeHighScores
// read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/HighScores.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto read = vz::DecodeHighScores(bytes);
  if (!read) return 0;
  const vz::THighScoreTable& table = *read;
  for (const auto& type : table) {
    for (const vz::THighScoreEntry& e : type) {
      if (e.PlayerName.size() > 18 || e.PlayerName.find('\xFF') != std::string::npos) std::abort();
    }
  }
  if (!(vz::DecodeHighScores(vz::EncodeHighScores(table)) == table)) std::abort();
  return 0;
}
