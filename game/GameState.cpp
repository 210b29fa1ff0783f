/*
 * Holds the one GameState record and the basic operations on it that the rules build on.
 * CreateRuleObjects makes the figures and must run before NewGame, which places those figures
 * again instead of creating them. Both refill the glass with bricks marked empty, so a cell's
 * brick exists whether or not the cell counts as filled. The row functions then change only the
 * Empty flags and pictures, never which brick belongs to a cell.
 */
#include "game/GameState.h"

#include "game/FigShapes.h"
#include "game/Sparks.h"
#include "platform/Clock.h"
#include "platform/Random.h"

namespace vz {

TGameState GameState;

TGameState::TGameState()
    : FlipSavedMatrix(MatrixIdentity()),
      FlipMatrix(MatrixIdentity()),
      TurnMatrix(MatrixIdentity()) {}

void ClearGlass() {
  for (TGlassRow& row : GameState.Glass) {
    for (TGlassCell& cell : row) {
      cell.Empty = 1;
      cell.Brick.reset();
    }
  }
}

void FillGlassWithBricks() {
  for (int row = 1; row <= kGlassRows; ++row) {
    for (int col = 1; col <= kGlassCols; ++col) {
      TGlassCell& cell = Cell(row, col);
      cell.Empty = 1;
      cell.Brick =
          std::make_unique<TBrick>(1, static_cast<float>(col), static_cast<float>(row), 0.0F);
    }
  }
}

void FreeFlyingRows() {
  for (TFlyingRow& slot : GameState.FlyingRows) {
    for (std::unique_ptr<TBrick>& brick : slot) brick.reset();
  }
}

void CreateRuleObjects() {
  TGameState& g = GameState;
  ClearGlass();
  g.CurFigure = std::make_unique<TFigure>(2, 1, kSpawnCol, kSpawnRow, 0.0F, kSpawnScale);
  g.NextFigure = std::make_unique<TFigure>(1, 1, kPreviewCol, kPreviewRow, 0.0F, kPreviewScale);
  g.LastFrameTime = Clock();
  FillGlassWithBricks();
  g.FlipActive = 0;
  g.FlipKind = Random(6);
  g.LandingGraceTimer = 100;
}

namespace {

// Places a figure on a fresh turn and kind, drawn from the generator in that order.
void PlaceRandom(TFigure& figure, int col, int row, float scale) {
  // Two separate statements fix the order of the draws; as arguments of one call they could be
  // evaluated in either order, and the same generator state could give another figure.
  const int turn = 1 + Random(4);
  const int kind = 1 + Random(7);
  figure.Place(kind, turn, col, row, 0.0F, scale);
}

}  // namespace

void NewGame() {
  TGameState& g = GameState;
  // Taken before the first draw below, so that setting the generator back to it and calling
  // NewGame repeats these draws.
  g.RandomAtNewGame = RandomState();
  ClearGlass();
  FillGlassWithBricks();
  PlaceRandom(*g.CurFigure, kSpawnCol, kSpawnRow, kSpawnScale);
  PlaceRandom(*g.NextFigure, kPreviewCol, kPreviewRow, kPreviewScale);

  g.BaseFallSpeed = g.FallSpeed = kStartFallSpeed;
  g.Score = g.ShownScore = 0;
  g.Level = 1;
  g.Lines = 0;
  g.FiguresPerMinute = g.FiguresLanded = 0;
  g.GameTimeSec = 0;
  g.GameStartTime = Clock();
  // Goes to 0 together with GameTimeSec, because GarbageRowClock compares the two. A leftover 3
  // would hold garbage back until second 180.
  g.LinesAdded = 0;

  g.AbortAsked = 0;
  g.Paused = 0;
  g.MessageAlpha = 0;
  g.MessageBonus = 0;
  g.MessageText.clear();
  g.VoiceCycle = Random(7);

  g.KeyCtrl = g.KeySpace = g.KeyDown = g.KeyLeft = g.KeyRight = g.KeyUp = g.KeyEsc = g.KeyPause =
      g.KeyEnter = g.KeyY = g.KeyN = 0;

  FreeFlyingRows();
  FreeSparks();
}

bool ShapeCell(std::int32_t kind, std::int32_t turn, int i, int j) {
  return Shapes[kind][turn][i][j] != 0;
}

// Both rows need their bricks present. World is not copied, so a brick's height stays with its
// cell.
void CopyRowContents(int from, int to) {
  for (int col = 1; col <= kGlassCols; ++col) {
    Cell(to, col).Empty = Cell(from, col).Empty;
    Cell(to, col).Brick->TextureNumber = Cell(from, col).Brick->TextureNumber;
  }
}

void EmptyRow(int row) {
  for (int col = 1; col <= kGlassCols; ++col) Cell(row, col).Empty = 1;
}

bool RowFull(int row) {
  for (int col = 1; col <= kGlassCols; ++col) {
    if (Cell(row, col).Empty != 0) return false;
  }
  return true;
}

bool RowEmpty(int row) {
  for (int col = 1; col <= kGlassCols; ++col) {
    if (Cell(row, col).Empty == 0) return false;
  }
  return true;
}

bool CellFilled(int row, int col) {
  // The range test comes first because Cell needs a valid position. Outside the glass the answer
  // is false, so false alone does not mean a figure may go there.
  if (row < 1 || row > kGlassRows || col < 1 || col > kGlassCols) return false;
  return Cell(row, col).Empty == 0;
}

}  // namespace vz
