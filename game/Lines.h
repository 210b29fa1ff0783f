// Line clearing, scoring and levels: run by the game frame every frame.
#pragma once

namespace vz {

// Finds full rows, praises, removes them, sends copies flying, raises the rows that moved down
// and scores.
void CheckLines();
// Copies glass row r into a free flying-row slot. When all eight slots are busy the row simply
// does not fly; removal, sound and score never depend on it.
void LaunchRow(int r);
// Empties row r and moves every row above it down by one; row 20 ends empty.
void RemoveRow(int r);
// Moves the flying rows out of the scene and frees those that have left it.
void MoveFlyingRows();
// Lets raised bricks sink back onto their rows at the level's falling speed.
void SettleBricks();
// Whether the brick of a filled glass cell is on the move: sinking back onto its row, or doing
// its quarter flip. The others stand still from frame to frame.
bool BrickMoves(int row, int col);
// Raises the level by the rule of the game type, at most once per frame.
void CheckLevel();

// Points for 1..4 rows removed at once.
int LinePoints(int rows);

}  // namespace vz
