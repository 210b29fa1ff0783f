// The high-score tables and their file: ten ranks for each of the four game types, loaded once at
// start-up and saved whenever an entry comes or gets its name, and at shutdown; they live for the
// whole run. The running game's rank is
// kept in GameState.TablePosition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Checked.h"

namespace vz {

struct THighScoreEntry {
  std::string PlayerName;  // up to 18 typed single-byte characters, never byte 255
  std::int32_t Points = 0;
  bool operator==(const THighScoreEntry&) const = default;
};

inline constexpr int kHighScoreRanks = 10;
inline constexpr int kGameTypes = 4;

// HighScores[game type 1..4][rank 1..10], rank 1 the best; each type's points never increase
// with the rank.
using THighScoreTable =
    CheckedArray<CheckedArray<THighScoreEntry, 1, kHighScoreRanks>, 1, kGameTypes>;
extern THighScoreTable HighScores;

// A name ends with this byte in the file, so it can never be part of one; a name holds up to
// kMaxNameLength bytes.
inline constexpr std::uint8_t kNameEnd = 255;
inline constexpr std::size_t kMaxNameLength = 18;

// The high-score file: highscores.dat in the user directory.
std::string HighScoresPath();
// Reads the tables; a missing file gives "Noname" with 0 points everywhere, and so does a damaged
// one, which is moved aside (KeepDamagedFile) and named on standard error and in debug.txt.
// Sets HighScoresLoaded.
void LoadHighScores();
// Writes the tables safely (the old file or the new one, never a damaged one). Raises InOutError.
void SaveHighScores();
extern bool HighScoresLoaded;
// The byte masks of ranks 1..10 in the file.
extern const CheckedArray<std::uint8_t, 1, kHighScoreRanks> RankMask;
// The file's bytes for the current tables, and the tables read from such bytes: nothing when the
// bytes are not exactly 40 whole entries (cut short, empty, or with more after the last entry).
// Scores stop at the first byte that is not a digit and are capped to the 32-bit range; names
// keep their first 18 bytes.
std::string EncodeHighScores(const THighScoreTable& table);
std::optional<THighScoreTable> DecodeHighScores(const std::string& bytes);

// While the replay of a table entry is watched, that entry's rank in its game type's table: the
// replayed game is counted against the table without its own entry. 0 at any other time.
extern std::int32_t ReplayedRank;
// The points of ranks 1..10 that the running game is counted against: its type's table, without
// the replayed entry while a replay is watched (the ranks below it move up, and the last one holds
// a new table's 0 points).
CheckedArray<std::int32_t, 1, kHighScoreRanks> RivalPoints();

// Raises TablePosition past every rank of RivalPoints with strictly fewer points than Score. Runs
// once per game frame.
void UpdateTablePosition();

// At the end of a game over: when TablePosition is 10 or better, enters Score there with an empty
// name (the menu's name entry fills it), resets the game and returns true; otherwise false.
bool EnterHighScore();

}  // namespace vz
