// What sets the four game types apart beyond their level rules: the garbage rows that
// "Advanced" and "Crazy" push into the glass from below every 45 seconds of play.
#pragma once

namespace vz {

// True for the game types that push garbage rows (2 "Advanced", 4 "Crazy").
bool HasGarbageRows(int gameType);
// The name of a game type 1..4 as the player reads it.
const char* GameTypeName(int gameType);

// Runs every game frame: counts down to the next garbage row, warns at 3, 2 and 1 seconds, and
// pushes the row when it is due.
void GarbageRowClock();
// Pushes one garbage row (five bricks, five holes) in from the bottom.
void AddGarbageRow();

}  // namespace vz
