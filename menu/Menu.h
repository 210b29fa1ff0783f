// The menu's state and the high-score tables. Both live for the whole run and are never reset:
// the menu remembers its page between games, the tables are loaded once at start-up and saved
// once at shutdown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Checked.h"

namespace vz {

struct TMenuState {
  std::uint8_t MenuPage = 0;  // 0 main, 1 options, 2 credits, 3 high scores, 4 game type
  std::int32_t MenuItem = 1;  // selected item of the page, 1-based
  CheckedArray<std::int32_t, 0, 4> MenuItemCount = MakeItemCounts();
  std::int32_t PrevItem = 100;       // the item selected before the last change; 100 matches none
  float SelZoom = 11.55F;            // label width of the selected item
  float PrevZoom = 10.5F;            // label width of PrevItem
  std::int32_t SelBright = 202;      // ambient grey of the selected item
  std::int32_t PrevBright = 101;     // ambient grey of PrevItem
  std::uint8_t MenuReady = 1;        // the selected item has finished growing
  std::int32_t HighScoreView = 1;    // game type whose table the high-score page shows
  std::uint8_t NameEntryActive = 0;  // a name is being typed into the table
  std::uint8_t KeySelect = 0;        // second Enter flag: cleared only when Enter and Space are up

 private:
  static CheckedArray<std::int32_t, 0, 4> MakeItemCounts() {
    CheckedArray<std::int32_t, 0, 4> counts;
    counts[0] = 5;
    counts[1] = 5;
    counts[2] = 0;
    counts[3] = 0;
    counts[4] = 5;
    return counts;
  }
};

extern TMenuState MenuState;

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

// What the exit item calls to close the main window (the normal shutdown follows).
extern std::function<void()> CloseMainWindow;

// Turns the keyboard snapshot into the menu's held flags: arrows and Esc with hold timers, Enter
// and Space together as one press seen once (KeyEnter, KeySelect). Skipped while InputLocked.
void PollMenuKeys();
// One frame of the menu: selection, page actions, fades into the game, animations.
void MenuFrame();

// The high-score file: highscores.dat in the user directory.
std::string HighScoresPath();
// Reads the tables; a missing file gives "Noname" with 0 points everywhere, a short or damaged
// one gives empty entries from where it ends, scores stop at the first byte that is not a digit
// and are capped to the 32-bit range. Sets HighScoresLoaded.
void LoadHighScores();
// Writes the tables safely (the old file or the new one, never a damaged one). Raises InOutError.
void SaveHighScores();
extern bool HighScoresLoaded;
// The byte masks of ranks 1..10 in the file.
extern const CheckedArray<std::uint8_t, 1, kHighScoreRanks> RankMask;
// The file's bytes for the current tables, and the tables read from such bytes.
std::string EncodeHighScores(const THighScoreTable& table);
THighScoreTable DecodeHighScores(const std::string& bytes);

// A typed character while a name is being entered (Enter ends the entry, Backspace deletes).
void NameEntryKeyPress(std::uint8_t ch);
// The high-score page of a game type, with the blinking cursor on the name being typed.
void DrawHighScorePage(int gameType);

// Raises TablePosition past every entry of the running game's type with strictly fewer points
// than Score. Runs once per game frame.
void UpdateTablePosition();

// At the end of a game over: enters Score at TablePosition (when that is 10 or better), starts
// the name entry and resets the game; in any case opens the high-score page of the game's type.
void InsertHighScore();

}  // namespace vz
