#include "app/ReplayFiles.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/DebugLog.h"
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

// "classic", "advanced"...: the game type's name as file names carry it.
std::string GameTypeFileName(int gameType) {
  std::string name = GameTypeName(gameType);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

std::string ReplayPath(int gameType, int rank) {
  const std::string name = GameTypeFileName(gameType);
  char number[8];
  std::snprintf(number, sizeof number, "-%02d",
                static_cast<int>(CheckRange(rank, 1, kHighScoreRanks)));
  return UserFile("replays/" + name + number + ".vzdemo");
}

void SaveNewEntry(int gameType, int rank, const std::optional<std::string>& demo,
                  const THighScoreTable& tables) {
  auto final = [&](int r) { return ReplayPath(gameType, r); };
  // Where a demo waits, under a name no reader takes for a demo, while the table changes.
  auto staged = [&](int r) { return SaveInProgressName(final(r), "staged"); };
  auto move = [](const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!fs::exists(from, ec)) return;
    fs::rename(from, to, ec);
    if (!ec) return;
    ReportProblem(from + ": cannot move the demo: " + ec.message());
    // Left where it is, it would stand beside an entry that is not its own.
    fs::remove(from, ec);
  };
  std::error_code ec;
  fs::create_directories(fs::path(final(rank)).parent_path(), ec);
  if (ec) ReportProblem(fs::path(final(rank)).parent_path().string() + ": " + ec.message());
  // Held until the demos are in place, so that no other copy of the game clears them as leftovers.
  const TSaveLock lock(final(rank));

  // Everything that takes time is written first: the new demo and the new table, each beside its
  // file. Then the old demos step aside, the table changes at once, and the demos come back one
  // rank down: at every moment each rank's demo is its entry's on disk, or there is none.
  std::optional<TPreparedSave> newDemo;
  if (demo) {
    try {
      newDemo.emplace(final(rank), *demo);
    } catch (const InOutError& e) {
      ReportProblem(e.what());
    }
  }
  TPreparedSave table(HighScoresPath(), EncodeHighScores(tables));
  fs::remove(final(kHighScoreRanks), ec);
  for (int r = kHighScoreRanks - 1; r >= rank; --r) move(final(r), staged(r + 1));
  try {
    table.Commit();
  } catch (const InOutError&) {
    // The table on disk is the old one: so are the demos again.
    for (int r = rank; r < kHighScoreRanks; ++r) move(staged(r + 1), final(r));
    throw;
  }
  for (int r = rank + 1; r <= kHighScoreRanks; ++r) move(staged(r), final(r));
  if (newDemo) {
    try {
      newDemo->Commit();
    } catch (const InOutError& e) {
      ReportProblem(e.what());
    }
  }
  // The demos' moves after the table's commit last beyond the process too (a browser's storage).
  if (!KeepSavedFiles()) ReportProblem(HighScoresPath() + ": cannot keep the demos in storage");
}

std::optional<std::string> ReadReplay(int gameType, int rank) {
  return ReadFileIfExists(ReplayPath(gameType, rank), kReplayLimit);
}

std::string ReplayDownloadName(int gameType, int rank) {
  std::string player = HighScores[gameType][CheckRange(rank, 1, kHighScoreRanks)].PlayerName;
  for (char& c : player) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || (!std::isalnum(byte) && c != '-' && c != '_')) c = '_';
  }
  if (player.empty()) player = "noname";
  return GameTypeFileName(gameType) + "-" + std::to_string(rank) + "-" + player + ".vzdemo";
}

std::string ReplayList() {
  std::string list;
  for (int type = 1; type <= kGameTypes; ++type) {
    for (int rank = 1; rank <= kHighScoreRanks; ++rank) {
      const std::string path = ReplayPath(type, rank);
      std::error_code ec;
      if (!fs::is_regular_file(path, ec)) continue;
      const THighScoreEntry& entry = HighScores[type][rank];
      std::string player = entry.PlayerName;
      for (char& c : player) {
        if (std::iscntrl(static_cast<unsigned char>(c))) c = ' ';
      }
      list += path + '\t' + ReplayDownloadName(type, rank) + '\t' + GameTypeName(type) + '\t' +
              std::to_string(rank) + '\t' + player + '\t' + std::to_string(entry.Points) + '\n';
    }
  }
  return list;
}

}  // namespace vz

const char* ReplayListForPage() {
  static std::string list;
  list = vz::ReplayList();
  return list.c_str();
}
