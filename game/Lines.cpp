/*
 * Clears full rows, animates what follows and raises the level. CheckLines copies each full row
 * into a flying slot, closes the gap and lifts the bricks that moved down. MoveFlyingRows and
 * SettleBricks then carry those two motions on by FrameDelta. The glass contents are final as soon
 * as CheckLines returns; the motions change only brick positions.
 */
#include "game/Lines.h"

#include <cmath>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "game/GameState.h"
#include "game/Message.h"
#include "platform/Checked.h"

namespace vz {

namespace {

constexpr float kRaise = 0.49F;  // below one half: settling rounds to the nearest row
constexpr float kFlySpeed = 0.012F;

}  // namespace

int LinePoints(int rows) {
  static constexpr int kPoints[] = {0, 30, 100, 250, 500};
  return kPoints[CheckRange(rows, 0, 4)];
}

void CheckLines() {
  TGameState& g = GameState;
  std::vector<int> full;
  // Stops at four rows, the most that LinePoints accepts.
  for (int row = 1; row <= kGlassRows && full.size() < 4; ++row) {
    if (RowFull(row)) full.push_back(row);
  }
  if (full.empty()) return;
  const int n = static_cast<int>(full.size());

  if (n <= 2) {
    PlaySound(sndLineDel, true);
  } else {
    // Steps through 0 to 6 and wraps, so the sound number below also stays within 0 to 6.
    g.VoiceCycle = (g.VoiceCycle + 1) % 7;
    PlaySound(6 - g.VoiceCycle, true);
    PlaySound(sndLineDelLow, true);
    if (n == 3) {
      PostMessage("Three Lines Cleared!", -4.9F, 5, 250);
    } else {
      PostMessage("Four Lines Cleared!", -4.8F, 5, 500);
    }
  }

  // Top first, so the lower row numbers stay valid.
  for (auto it = full.rbegin(); it != full.rend(); ++it) {
    // The copy must be made before RemoveRow overwrites the row. With rows 3 and 5 full, row 5
    // goes first and row 3 keeps its number.
    LaunchRow(*it);
    RemoveRow(*it);
  }

  // The rows that moved down are drawn a little higher and sink into place.
  const int k = full.front();
  int e = k;
  // Finds the first empty row above the lowest cleared one, or the top row. If rows 1 and 2 go
  // from a stack six high, rows 1 to 4 stay filled, e is 5, and only filled cells are lifted.
  for (int row = k + 1; row <= kGlassRows; ++row) {
    e = row;
    if (RowEmpty(row)) break;
  }
  for (int row = k; row <= e; ++row) {
    for (int col = 1; col <= kGlassCols; ++col) {
      if (Cell(row, col).Empty == 0) Cell(row, col).Brick->World._42 += kRaise;
    }
  }

  g.Score = CheckedAdd(g.Score, LinePoints(n));
  g.Lines += n;
}

void LaunchRow(int r) {
  TGameState& g = GameState;
  for (TFlyingRow& slot : g.FlyingRows) {
    if (slot[1] != nullptr) continue;
    for (int col = 1; col <= kGlassCols; ++col) {
      const TBrick& brick = *Cell(r, col).Brick;
      // While a brick flips, its place is taken from the matrix saved for the flip, not from
      // World.
      const bool flipping = g.FlipActive != 0 && r == g.FlipRow && col == g.FlipCol;
      const TMatrix& at = flipping ? g.FlipSavedMatrix : brick.World;
      slot[col] = std::make_unique<TBrick>(brick.TextureNumber, at._41, at._42, at._43);
    }
    return;
  }
}

// Every row above r moves down by one, so the top row always ends empty: its contents now stand
// one row lower.
void RemoveRow(int r) {
  EmptyRow(r);
  // Upwards from r, so each row is read before it is overwritten in turn.
  for (int i = r; i <= kGlassRows - 1; ++i) CopyRowContents(i + 1, i);
  EmptyRow(kGlassRows);
}

void MoveFlyingRows() {
  TGameState& g = GameState;
  const float step = static_cast<float>(g.FrameDelta) * kFlySpeed;
  for (TFlyingRow& slot : g.FlyingRows) {
    if (slot[1] == nullptr) continue;
    for (std::unique_ptr<TBrick>& brick : slot) {
      brick->World._43 -= step;
      brick->World._42 -= step;
    }
    // All ten bricks move by the same step, so the first stands for the row. Resetting them also
    // frees the slot for LaunchRow.
    if (slot[1]->World._43 < -10) {
      for (std::unique_ptr<TBrick>& brick : slot) brick.reset();
    }
  }
}

namespace {

// A brick still sinking: its height is not yet a whole row.
bool Sinking(float y) { return std::fabs(y - std::trunc(y)) > 0.001F; }

}  // namespace

bool BrickMoves(int row, int col) {
  const TGameState& g = GameState;
  if (g.FlipActive != 0 && row == g.FlipRow && col == g.FlipCol) return true;
  const TGlassCell& cell = Cell(row, col);
  return cell.Empty == 0 && Sinking(cell.Brick->World._42);
}

void SettleBricks() {
  TGameState& g = GameState;
  const float step = static_cast<float>(g.FrameDelta) * g.BaseFallSpeed;
  for (int row = 1; row <= kGlassRows; ++row) {
    for (int col = 1; col <= kGlassCols; ++col) {
      TGlassCell& cell = Cell(row, col);
      if (cell.Empty != 0) continue;
      float& y = cell.Brick->World._42;
      if (Sinking(y)) {
        y -= step;
        // Also catches a step past the row. At 100 ms and speed 0.0019 the step is 0.19: 5.49 goes
        // to 5.30, 5.11, then 4.92, which is set to 5.
        if (y - std::nearbyint(y) < 0.001F) y = std::nearbyint(y);
      }
    }
  }
}

void CheckLevel() {
  TGameState& g = GameState;
  bool rises = false;
  float increase = 0.00095F;
  switch (g.GameType) {
    case 1:
      // At level 1 a score of 1000 gives 1 >= 1 and raises the level; the next rise needs 2000. A
      // jump to 3000 takes three calls to catch up.
      rises = g.Score / 1000 >= g.Level;
      break;
    case 2:
      rises = g.GameTimeSec / 120 >= g.Level;
      break;
    case 3:
      rises = g.GameTimeSec / 90 >= g.Level;
      break;
    case 4:
      rises = g.Score / 1000 >= g.Level;
      increase = 0.0015833333F;
      break;
    default:
      break;
  }
  if (!rises) return;
  // The voice is left out while a message still stands at opacity 100 or more; the level rises all
  // the same.
  if (g.MessageAlpha < 100) {
    static constexpr int kLevelVoices[] = {sndLevelDone, sndWellDone, sndGoodJob};
    PlaySound(kLevelVoices[g.Level % 3], true);
  }
  g.Level += 1;
  g.BaseFallSpeed += increase;
  PostMessage("Level " + std::to_string(g.Level), -2.7F, 7, 0);
}

}  // namespace vz
