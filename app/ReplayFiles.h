// The demos kept beside the high-score tables: one file per table entry in the user data folder,
// replays/<type>-<rank>.vzdemo (for example replays/advanced-01.vzdemo), so that a person can tell
// which entry a file belongs to. They follow the table: an entry that moves down takes its demo
// along, an entry pushed out of the table loses it. highscores.dat knows nothing of them; a table
// without demos works as before. A demo belongs to its entry when its game type and score are the
// entry's.
#pragma once

#include <optional>
#include <string>

#include "game/HighScores.h"

namespace vz {

// The demo file of rank 1..10 of game type 1..4.
std::string ReplayPath(int gameType, int rank);

// A game entered the table of `gameType` at `rank`: saves `tables` (which hold it already) as
// highscores.dat, and the demos with them. The demos from that rank down move one rank down, the
// last one's is deleted, and `demo` (when the game left a whole one) is kept at `rank`. The order
// makes every moment safe to be killed at: each entry of highscores.dat has its own demo or none.
// A demo that cannot be written or moved is reported on stderr and in debug.txt, and its entry
// stands without it. Raises InOutError naming highscores.dat when the table cannot be saved; the
// demos then stay with the table on disk.
void SaveNewEntry(int gameType, int rank, const std::optional<std::string>& demo,
                  const THighScoreTable& tables);

// The demo of an entry, or nothing when the entry has none. Raises InOutError when it exists but
// cannot be read.
std::optional<std::string> ReadReplay(int gameType, int rank);

// The name an entry's demo is offered under when it leaves the game's folder (a download from the
// web page): game type, rank and player, "classic-1-ANNA.vzdemo". Of the player's name only ASCII
// letters, digits, '-' and '_' stay, any other byte becomes '_'; an empty name reads "noname".
std::string ReplayDownloadName(int gameType, int rank);

// The entries of the tables whose demo is kept, best first within each game type, one line each:
// the demo's path, its download name, the game type's name, the rank, the player and the points,
// separated by tabs (a control character in a name reads as a blank).
std::string ReplayList();

}  // namespace vz

// ReplayList for the web page's Replays panel, which calls it while the game runs. The text lives
// until the next call.
extern "C" const char* ReplayListForPage();
