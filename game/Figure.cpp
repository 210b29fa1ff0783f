// The rule side of TFigure: collision tests against the glass, falling and landing, turning with
// its push away from the walls, sideways sliding, and the turn and growth animations.
#include "game/Figure.h"

#include <cmath>
#include <numbers>

#include "audio/Sound.h"
#include "game/GameState.h"
#include "game/Sparks.h"
#include "game/StateScreens.h"
#include "platform/Random.h"

namespace vz {

namespace {

constexpr float kHardDropSpeed = 0.079F;  // at or above: a hard drop (Space 0.08, Ctrl 0.1)
constexpr float kSpaceDropSpeed = 0.08F;
constexpr float kGrowthRate = 0.003F;  // scale per ms

template <typename F>
void ForEachShapeCell(std::int32_t kind, std::int32_t turn, F f) {
  for (int i = 0; i <= 3; ++i) {
    for (int j = 0; j <= 3; ++j) {
      if (ShapeCell(kind, turn, i, j)) f(i, j);
    }
  }
}

// True when every brick of the figure's shape lies on an empty glass cell at box top `row`.
bool FitsAt(std::int32_t kind, std::int32_t turn, int col, int row) {
  bool fits = true;
  ForEachShapeCell(kind, turn, [&](int i, int j) {
    const int r = row - i;
    if (r <= 0 || Cell(r, col + j).Empty == 0) fits = false;
  });
  return fits;
}

}  // namespace

TBrick::TBrick(std::int32_t textureNumber, float x, float y, float z)
    : TModel(0, x, y, z), TextureNumber(textureNumber) {}

TFigure::TFigure(std::int32_t kind, std::int32_t turn, std::int32_t col, std::int32_t row, float z,
                 float scale)
    : TBrick(kind, static_cast<float>(col), static_cast<float>(row), z) {
  Place(kind, turn, col, row, z, scale);
}

void TFigure::Place(std::int32_t kind, std::int32_t turn, std::int32_t col, std::int32_t row,
                    float z, float scale) {
  TextureNumber = CheckRange(kind, 1, 7);
  Turn = CheckRange(turn, 1, 4);
  Col = col;
  PosX = static_cast<float>(col);
  Row = row;
  PosY = static_cast<float>(row);
  World = MatrixTranslation(static_cast<float>(col), static_cast<float>(row), z);
  Scale = scale;
  Turning = false;
  TurnAngle = 0;
  ScaleMatrix = MatrixIdentity();
}

std::int32_t TFigure::TargetTurn() const {
  if (GameState.TurnForward != 0) return (Turn % 4) + 1;
  return Turn == 1 ? 4 : Turn - 1;
}

void TFigure::GrowScale(float target) {
  if (Scale >= target) return;
  Scale += static_cast<float>(GameState.FrameDelta) * kGrowthRate;
  if (Scale >= target) Scale = target;
  ScaleMatrix = MatrixScaling(Scale);
}

void TFigure::TryTurn() {
  const std::int32_t target = TargetTurn();
  int c = Col;
  ForEachShapeCell(Kind(), target, [&](int, int j) {
    while (c + j <= 0) ++c;
    while (c + j > kGlassCols) --c;
  });
  if (!FitsAt(Kind(), target, c, Row)) return;
  Col = c;
  PosX = static_cast<float>(c);
  Turning = true;
}

void TFigure::AnimateTurn() {
  TGameState& g = GameState;
  TurnAngle +=
      static_cast<float>(g.FrameDelta) * g.RotationSpeed * std::numbers::pi_v<float> / 180.0F;
  g.TurnMatrix = MatrixRotationZ(g.TurnForward != 0 ? -TurnAngle : TurnAngle);
  if (TurnAngle > std::numbers::pi_v<float> / 2) {
    const std::int32_t target = TargetTurn();
    TurnAngle = 0;
    Turning = false;
    Turn = target;
  }
}

bool TFigure::CanDescendAt(std::int32_t k) const {
  bool can = true;
  ForEachShapeCell(Kind(), TurnInForce(), [&](int i, int j) {
    const int r = k - i - 1;
    if (r < 1 || Cell(r, Col + j).Empty == 0) can = false;
  });
  return can;
}

void TFigure::Fall() {
  TGameState& g = GameState;
  if (CanDescendAt(Row)) {
    const float oldPosY = PosY;
    PosY -= static_cast<float>(g.FrameDelta) * g.FallSpeed;
    if (static_cast<float>(Row) - PosY > 1) {
      Row -= 1;
      // Sweep every row between Row and the drawn position, so that a fast fall never passes
      // through the stack.
      std::int32_t k = Row;
      while (static_cast<float>(k) > PosY) {
        if (!CanDescendAt(k)) {
          PosY = static_cast<float>(k);
          Row = k;
          break;
        }
        k -= 1;
      }
    }
    if (g.FallSpeed >= kHardDropSpeed) {
      const float d = oldPosY - PosY;
      for (int j = 0; j <= 3; ++j) {
        for (int i = 0; i <= 3; ++i) {
          if (!ShapeCell(Kind(), TurnInForce(), i, j)) continue;
          // The topmost brick of this column leaves the spark.
          const std::int32_t dir = Random(2) == 0 ? 1 : -1;
          const float x = PosX + static_cast<float>(j) + static_cast<float>(RandomReal()) - 0.5F;
          const float y = PosY - static_cast<float>(i) + static_cast<float>(RandomReal()) * d;
          AddSpark(dir, x, y);
          break;
        }
      }
    }
    return;
  }

  if (Slide != 0) return;  // a sideways step in progress delays the landing
  if (std::fabs(g.FallSpeed - kSpaceDropSpeed) <= 0.001F && g.LandingGraceTimer >= 0) {
    // The Space drop's grace: the figure lies still and may still be slid.
    g.LandingGraceTimer -= static_cast<std::int32_t>(g.FrameDelta);
    g.Resting = 1;
    return;
  }
  Land();
}

void TFigure::Land() {
  TGameState& g = GameState;
  PlaySound(sndFigureFall, true);
  ForEachShapeCell(Kind(), TurnInForce(), [&](int i, int j) {
    TGlassCell& cell = Cell(Row - i, Col + j);
    cell.Empty = 0;
    cell.Brick->TextureNumber = Kind();
  });

  TFigure& next = *g.NextFigure;
  Place(next.Kind(), next.Turn, kSpawnCol, kSpawnRow, 0.0F, kSpawnScale);
  const int turn = 1 + Random(4);
  const int kind = 1 + Random(7);
  next.Place(kind, turn, kPreviewCol, kPreviewRow, 0.0F, kPreviewScale);

  g.FallSpeed = g.BaseFallSpeed;
  g.Score = CheckedAdd(g.Score, 5);
  g.FiguresLanded += 1;
  g.LandingGraceTimer = 100;
  g.Resting = 0;

  if (!FitsAt(Kind(), Turn, Col, Row)) {
    PlaySound(sndGameOver, true);
    EndGame();
  }
}

// Floor rule of the side test: a falling figure's step is refused when the row below one of its
// bricks lies under the glass floor. It applies only to the box rows that hold bricks, so a
// figure low in the glass can still be slid while it falls.
void TFigure::SlideBy(int s) {
  TGameState& g = GameState;
  const int wall = s < 0 ? 0 : kGlassCols + 1;
  bool refused = false;
  ForEachShapeCell(Kind(), TurnInForce(), [&](int i, int j) {
    const int t = Col + j + s;
    const int testRow = g.Resting != 0 ? Row - i : Row - i - 1;
    if (t == wall || (testRow < 1 && g.Resting == 0) || Cell(testRow, t).Empty == 0) {
      refused = true;
    }
  });
  if (refused) {
    Slide = 0;
    return;
  }
  if (g.Resting != 0) {
    Slide = 0;
    PosX += static_cast<float>(s);
    Col += s;
    g.FallSpeed = g.BaseFallSpeed;
    g.Resting = 0;
    return;
  }
  PosX += static_cast<float>(s) * static_cast<float>(g.FrameDelta) * g.SlideSpeed;
  if (static_cast<float>(s) * (PosX - static_cast<float>(Col)) > 1) {
    Slide = 0;
    Col += s;
    PosX = static_cast<float>(Col);
  }
}

void TFigure::SlideLeft() { SlideBy(-1); }
void TFigure::SlideRight() { SlideBy(+1); }

}  // namespace vz
