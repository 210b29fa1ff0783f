// The demos kept beside the high-score tables: one file per table entry in the user data folder,
// replays/<type>-<rank>.vzdemo (for example replays/advanced-01.vzdemo), so that a person can tell
// which entry a file belongs to. They follow the table: an entry that moves down takes its demo
// along, an entry pushed out of the table loses it. highscores.dat knows nothing of them; a table
// without demos works as before.
#pragma once

#include <optional>
#include <string>

namespace vz {

// The demo file of rank 1..10 of game type 1..4.
std::string ReplayPath(int gameType, int rank);

// A game entered the table of `gameType` at `rank`: the demos from that rank down move one rank
// down, the last one's is deleted, and `demo` is written at `rank` (atomically, as every save).
// Raises InOutError naming the file when writing fails.
void KeepReplay(int gameType, int rank, const std::string& demo);

// The demo of an entry, or nothing when the entry has none. Raises InOutError when it exists but
// cannot be read.
std::optional<std::string> ReadReplay(int gameType, int rank);

}  // namespace vz
