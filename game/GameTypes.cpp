/*
 * Names the game types and times the garbage rows: GarbageRowClock derives the countdown from
 * GameTimeSec and LinesAdded, and AddGarbageRow moves it on by raising LinesAdded.
 */
#include "game/GameTypes.h"

#include "audio/Sound.h"
#include "game/GameState.h"
#include "game/Message.h"
#include "platform/Checked.h"
#include "platform/Random.h"

namespace vz {

namespace {

constexpr int kGarbageInterval = 45;  // seconds of play between garbage rows
constexpr int kGarbageBricks = 5;
constexpr int kGarbageTexture = 8;

}  // namespace

bool HasGarbageRows(int gameType) { return gameType == 2 || gameType == 4; }

const char* GameTypeName(int gameType) {
  static constexpr const char* kNames[] = {"Classic", "Advanced", "Special", "Crazy"};
  return kNames[CheckRange(gameType, 1, 4) - 1];
}

void GarbageRowClock() {
  TGameState& g = GameState;
  const int t = (g.LinesAdded + 1) * kGarbageInterval - g.GameTimeSec;
  const bool garbage = HasGarbageRows(g.GameType);
  // The clock runs every frame, so acting only on a changed t gives one warning per second. With
  // no rows added, second 42 gives t = 3.
  if (t != g.SecondsToLineAdd) {
    g.SecondsToLineAdd = t;
    if (garbage) {
      if (t >= 1 && t <= 3) PlaySound(sndWarning, false);
      if (t == 3) PostMessage("Warning...", -2.8F, 6, 0);
    }
  }
  if (garbage && g.GameTimeSec / kGarbageInterval > g.LinesAdded) AddGarbageRow();
}

void AddGarbageRow() {
  PlaySound(sndLineAdd, true);
  // From the top down, so each row is copied before it is overwritten; the old row 20 is lost.
  for (int row = kGlassRows - 1; row >= 1; --row) CopyRowContents(row, row + 1);
  EmptyRow(1);
  for (int filled = 0; filled < kGarbageBricks;) {
    const int col = 1 + Random(kGlassCols);
    // A column already filled is drawn again, so the five bricks land in different columns.
    if (Cell(1, col).Empty == 0) continue;
    Cell(1, col).Empty = 0;
    Cell(1, col).Brick->TextureNumber = kGarbageTexture;
    ++filled;
  }
  GameState.LinesAdded += 1;
}

}  // namespace vz
