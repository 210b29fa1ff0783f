/*
 * Keeps the high-score tables in memory, converts them to and from the bytes of their file, and
 * ranks the running game against them. LoadHighScores replaces the tables as a whole, either with
 * a fully decoded file or with default entries. During play UpdateTablePosition moves the game's
 * rank up through the points given by RivalPoints, and EnterHighScore uses that rank to insert the
 * score. GameType must be 1 to 4 whenever a table is looked up.
 */
#include "game/HighScores.h"

#include <algorithm>
#include <limits>

#include "common/DebugLog.h"
#include "game/GameState.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace vz {

THighScoreTable HighScores;
bool HighScoresLoaded = false;
std::int32_t ReplayedRank = 0;

// Part of the file format: every byte of an entry is XORed with its rank's mask.
const CheckedArray<std::uint8_t, 1, kHighScoreRanks> RankMask = [] {
  static constexpr std::uint8_t kMasks[kHighScoreRanks] = {0x5A, 0xC3, 0x2E, 0x91, 0x6B,
                                                           0xD4, 0x37, 0xA8, 0x1F, 0xE6};
  CheckedArray<std::uint8_t, 1, kHighScoreRanks> masks;
  for (int r = 1; r <= kHighScoreRanks; ++r) masks[r] = kMasks[r - 1];
  return masks;
}();

namespace {

// A name may contain this byte, since a name is read up to kNameEnd and only the score ends here.
constexpr std::uint8_t kScoreEnd = 32;

}  // namespace

std::string HighScoresPath() { return UserFile("highscores.dat"); }

// An entry is the name, kNameEnd, the points in decimal and kScoreEnd, with the end marks masked
// too. "Noname" with 0 points takes 6 + 1 + 1 + 1 = 9 bytes.
std::string EncodeHighScores(const THighScoreTable& table) {
  std::string bytes;
  for (int type = 1; type <= kGameTypes; ++type) {
    for (int rank = 1; rank <= kHighScoreRanks; ++rank) {
      const THighScoreEntry& e = table[type][rank];
      const std::string plain = e.PlayerName + static_cast<char>(kNameEnd) +
                                std::to_string(e.Points) + static_cast<char>(kScoreEnd);
      for (char c : plain)
        bytes += static_cast<char>(static_cast<std::uint8_t>(c) ^ RankMask[rank]);
    }
  }
  return bytes;
}

std::optional<THighScoreTable> DecodeHighScores(const std::string& bytes) {
  THighScoreTable table;
  std::size_t at = 0;
  for (int type = 1; type <= kGameTypes; ++type) {
    for (int rank = 1; rank <= kHighScoreRanks; ++rank) {
      THighScoreEntry& e = table[type][rank];
      const std::uint8_t mask = RankMask[rank];
      bool ended = false;
      while (!ended && at < bytes.size()) {
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(bytes[at++]) ^ mask);
        ended = c == kNameEnd;
        // Bytes beyond the limit are dropped but still read up to the end mark, so the score after
        // them is found in the right place.
        if (!ended && e.PlayerName.size() < kMaxNameLength) e.PlayerName += static_cast<char>(c);
      }
      if (!ended) return std::nullopt;
      // The score: an optional minus, then digits; it stops at the first other byte and is held
      // within the 32-bit range. The rest of the field up to its end mark is passed over.
      std::int64_t value = 0;
      bool negative = false, digits = true, first = true;
      ended = false;
      while (!ended && at < bytes.size()) {
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(bytes[at++]) ^ mask);
        ended = c == kScoreEnd;
        if (ended) break;
        if (first && c == '-') {
          negative = true;
        } else if (digits && c >= '0' && c <= '9') {
          // Capping at each digit keeps a long run of digits from overflowing 64 bits. The cap
          // lies above the 32-bit range, so such a score still ends at the 32-bit maximum in the
          // clamp below.
          value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 32);
        } else {
          // Later digits no longer count: "-12x5" reads as -12.
          digits = false;
        }
        first = false;
      }
      if (!ended) return std::nullopt;
      if (negative) value = -value;
      e.Points = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max()));
    }
  }
  if (at != bytes.size()) return std::nullopt;
  return table;
}

void LoadHighScores() {
  const std::string path = HighScoresPath();
  const auto bytes = ReadFileIfExists(path);
  const auto read = bytes ? DecodeHighScores(*bytes) : std::nullopt;
  if (read) {
    HighScores = *read;
  } else {
    for (auto& table : HighScores) {
      for (THighScoreEntry& e : table) e = {"Noname", 0};
    }
  }
  // A missing file gives no bytes and passes without a complaint; only a file that failed to
  // decode gets here.
  if (bytes && !read) {
    // Saved over, it would be lost for good: it is kept aside for the player, who may still want
    // what it holds, and the tables start afresh.
    std::string complaint = path + ": damaged (not the 40 entries of the four tables)";
    try {
      complaint += "; kept as " + KeepDamagedFile(path) + ", and the tables start afresh";
    } catch (const InOutError& e) {
      // Failing to move the file aside does not stop the loading; the reason joins the report.
      complaint += "; " + std::string(e.what());
    }
    ReportProblem(complaint);
  }
  HighScoresLoaded = true;
}

void SaveHighScores() { WriteFileAtomically(HighScoresPath(), EncodeHighScores(HighScores)); }

CheckedArray<std::int32_t, 1, kHighScoreRanks> RivalPoints() {
  const auto& table = HighScores[GameState.GameType];
  CheckedArray<std::int32_t, 1, kHighScoreRanks> points;
  for (int rank = 1, from = 1; rank <= kHighScoreRanks; ++rank, ++from) {
    // With ReplayedRank 3, ranks 1 and 2 read themselves, rank 3 reads entry 4, and rank 10
    // reaches entry 11 and gets 0. With ReplayedRank 0 nothing is skipped.
    if (from == ReplayedRank) ++from;
    points[rank] = from <= kHighScoreRanks ? table[from].Points : 0;
  }
  return points;
}

void UpdateTablePosition() {
  TGameState& g = GameState;
  if (g.TablePosition <= 1) return;  // nothing left to pass
  const auto points = RivalPoints();
  // The climb stops at the first rank that is not strictly lower, so a tie stays below the older
  // entry. The position only ever improves here.
  for (int k = g.TablePosition - 1; k >= 1 && points[k] < g.Score; --k) g.TablePosition = k;
}

bool EnterHighScore() {
  TGameState& g = GameState;
  if (g.TablePosition > kHighScoreRanks) return false;
  auto& table = HighScores[g.GameType];
  // From the bottom up, so each entry is copied before it is overwritten; the entry at rank 10
  // drops out.
  for (int rank = kHighScoreRanks; rank > g.TablePosition; --rank) table[rank] = table[rank - 1];
  table[g.TablePosition] = THighScoreEntry{"", g.Score};
  // Only after the score is stored, because NewGame sets it to 0. TablePosition is left alone, so
  // the new entry's rank can still be read afterwards.
  NewGame();
  return true;
}

}  // namespace vz
