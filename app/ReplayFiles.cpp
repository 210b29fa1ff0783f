#include "app/ReplayFiles.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "game/GameTypes.h"
#include "game/HighScores.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace vz {

namespace {

namespace fs = std::filesystem;

// The most a demo file may hold: hours of play.
constexpr std::size_t kReplayLimit = std::size_t{16} << 20;

}  // namespace

std::string ReplayPath(int gameType, int rank) {
  std::string name = GameTypeName(gameType);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  char number[8];
  std::snprintf(number, sizeof number, "-%02d",
                static_cast<int>(CheckRange(rank, 1, kHighScoreRanks)));
  return UserFile("replays/" + name + number + ".vzdemo");
}

void KeepReplay(int gameType, int rank, const std::string& demo) {
  const fs::path target = ReplayPath(gameType, rank);
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) throw InOutError(target.parent_path().string() + ": " + ec.message());
  fs::remove(ReplayPath(gameType, kHighScoreRanks), ec);
  for (int r = kHighScoreRanks - 1; r >= rank; --r) {
    const fs::path from = ReplayPath(gameType, r);
    if (fs::exists(from, ec)) fs::rename(from, ReplayPath(gameType, r + 1), ec);
  }
  WriteFileAtomically(target.string(), demo);
}

std::optional<std::string> ReadReplay(int gameType, int rank) {
  return ReadFileIfExists(ReplayPath(gameType, rank), kReplayLimit);
}

}  // namespace vz
