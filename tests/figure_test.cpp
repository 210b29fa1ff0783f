// The rule side of the figures, on the shipped shapes. Kinds used here: 1 the bar (turn 1 lies
// in the box's top row, turns 2 and 4 stand in box columns 2 and 1), 2 the square (box rows 0-1,
// columns 1-2).
#include <gtest/gtest.h>

#include <cmath>

#include "audio/Sound.h"
#include "game/GameState.h"
#include "game/Sparks.h"
#include "platform/Random.h"
#include "tests/TestWorld.h"

namespace vz {
namespace {

constexpr int kBar = 1, kSquare = 2;

class FigureRules : public ::testing::Test {
 protected:
  void SetUp() override {
    // A test that loops over cases calls StartFreshGame again for each case, so bricks, score and
    // sounds left by one case cannot reach the next.
    test::StartFreshGame();
    // Fall, slide, turn and growth steps are all speed times FrameDelta; at 16 the worked numbers
    // in these tests hold.
    GameState.FrameDelta = 16;
  }
  // Looks the pointer up on each call. After a Fall that lands, Cur() therefore means the figure
  // just brought in, not the one the test placed.
  TFigure& Cur() { return *GameState.CurFigure; }
  TFigure& Next() { return *GameState.NextFigure; }
};

TEST_F(FigureRules, ASupportedFigureLandsCopiesItsBricksAndBringsInTheNext) {
  TGameState& g = GameState;
  test::PutFigure(kSquare, 1, 4, 2);  // bricks in rows 2 and 1, columns 5 and 6
  Next().Place(5, 3, -6, 18, 0, 0.4F);
  g.FallSpeed = 0.05F;
  // Rehearses the draws the landing will make: turn first, then kind. Swapping the two would give
  // other values from the same seed. Seeding with 9 again below lets Fall repeat the sequence.
  SeedRandom(9);
  const int nextTurn = 1 + Random(4), nextKind = 1 + Random(7);
  SeedRandom(9);

  Cur().Fall();

  // Each row of the picture is ten cells and a newline, 11 characters. Skipping 18 rows, counted
  // from the top, leaves rows 2 and 1.
  EXPECT_EQ(test::GlassPicture().substr(18 * 11),
            "....##....\n"
            "....##....\n");
  EXPECT_EQ(Cell(1, 5).Brick->TextureNumber, kSquare);
  // A landing that clears nothing is worth 5 points. The tests below use Score == 5, or a score
  // that is no longer 0, as the sign that the figure has landed.
  EXPECT_EQ(g.Score, 5);
  EXPECT_EQ(g.FiguresLanded, 1);
  EXPECT_EQ(SoundRequests(), (std::vector<TSoundRequest>{{sndFigureFall, true}}));
  EXPECT_EQ(Cur().Kind(), 5);
  EXPECT_EQ(Cur().Turn, 3);
  EXPECT_EQ(Cur().Col, 4);
  EXPECT_EQ(Cur().Row, 20);
  // The waiting figure was placed at scale 0.4, so 0.5 shows that the landing sets a starting
  // scale of its own, from which GrowScale continues.
  EXPECT_FLOAT_EQ(Cur().Scale, 0.5F);
  EXPECT_EQ(Next().Kind(), nextKind);
  EXPECT_EQ(Next().Turn, nextTurn);
  EXPECT_EQ(Next().Col, -6);
  // The drop speed of 0.05 ends with the figure that was dropped; otherwise the next one would
  // start falling just as fast.
  EXPECT_FLOAT_EQ(g.FallSpeed, g.BaseFallSpeed);
  EXPECT_EQ(g.LandingGraceTimer, 100);
  EXPECT_EQ(g.Resting, 0);
  EXPECT_EQ(g.GameOver, 0);
}

TEST_F(FigureRules, ALandingWaitsForASlideAndForTheSpaceGrace) {
  TGameState& g = GameState;
  struct Case {
    const char* name;
    // Slide is 0 at rest, 1 while moving left and 2 while moving right.
    std::uint8_t slide;
    float speed;
    int graceTimer;
    bool lands;
  };
  // Every case starts on the floor, so only slide, speed and timer decide. At 0.08 the figure
  // waits while the timer is 0 or more, and lands at -1. At 0.1 it lands although the timer still
  // holds 100.
  const Case cases[] = {
      {"slide running", 2, 0.0019F, 100, false},
      {"space drop in its grace", 0, 0.08F, 100, false},
      {"space drop at timer 0", 0, 0.08F, 0, false},
      {"space drop after its grace", 0, 0.08F, -1, true},
      {"ctrl drop has no grace", 0, 0.1F, 100, true},
  };
  for (const Case& c : cases) {
    test::StartFreshGame();
    g.FrameDelta = 16;
    test::PutFigure(kSquare, 1, 4, 2);
    Cur().Slide = c.slide;
    g.FallSpeed = c.speed;
    g.LandingGraceTimer = c.graceTimer;
    Cur().Fall();
    EXPECT_EQ(g.Score == 5, c.lands) << c.name;
    // Only the two grace cases get here. The frame's 16 ms is taken off even as the figure waits:
    // 100 becomes 84, and 0 becomes -16, which no longer holds back a landing.
    if (!c.lands && c.slide == 0) {
      EXPECT_EQ(g.Resting, 1) << c.name;
      EXPECT_EQ(g.LandingGraceTimer, c.graceTimer - 16) << c.name;
    }
  }
}

TEST_F(FigureRules, AFastFallSweepsEveryRowAndStopsOnTheFirstSupport) {
  TGameState& g = GameState;
  // The brick in row 10 stops the bar's column 7 at row 11. The one in row 5 would stop column 4
  // only at row 6, so a sweep that skips rows would end too low.
  test::Fill({{10, 7}, {5, 4}});
  test::PutFigure(kBar, 1, 4, 20);  // bricks in row 20, columns 4 to 7
  // 0.1 * 100 is a step from row 20 straight to row 10, level with the first brick. Checking the
  // end row alone would miss the support at row 11.
  g.FallSpeed = 0.1F;
  g.FrameDelta = 100;  // ten rows a frame
  // The limit of five frames ends the loop even if the figure never lands; the score check after
  // it then fails.
  for (int frame = 0; frame < 5 && g.Score == 0; ++frame) {
    Cur().Fall();
    // After the landing Cur() is the new figure, whose position says nothing about this fall.
    if (g.Score != 0) break;
    // Neither the logical nor the drawn position ever goes below the first support.
    ASSERT_GE(Cur().Row, 11) << "frame " << frame;
    ASSERT_GE(Cur().PosY, 11.0F) << "frame " << frame;
  }
  EXPECT_EQ(g.Score, 5);
  for (int col = 4; col <= 7; ++col) EXPECT_TRUE(CellFilled(11, col)) << col;
  // Row 6, column 4 is where the bar would lie had it passed the first support and stopped on the
  // lower brick.
  EXPECT_FALSE(CellFilled(6, 4));
}

TEST_F(FigureRules, ASlowFallMovesRowByRowBehindTheDrawnPosition) {
  TGameState& g = GameState;
  test::PutFigure(kSquare, 1, 4, 20);
  g.FallSpeed = 0.0019F;
  for (int frame = 0; frame < 100; ++frame) {
    Cur().Fall();
    // Row is the cell the figure is entering or resting in, and PosY approaches it from above by
    // less than a row: PosY <= Row would fail if the logical row ran ahead.
    ASSERT_LE(Cur().PosY, static_cast<float>(Cur().Row));
    ASSERT_GE(Cur().PosY, static_cast<float>(Cur().Row - 1));
  }
  // One frame moves 16 * 0.0019 = 0.0304 rows, so 100 frames move 3.04 and end at 16.96.
  EXPECT_NEAR(Cur().PosY, 20 - 100 * 16 * 0.0019F, 1e-3);
}

TEST_F(FigureRules, AHardDropLeavesOneSparkPerBrickColumnInTheDesignedDrawOrder) {
  TGameState& g = GameState;
  test::PutFigure(kBar, 1, 4, 20);
  g.FallSpeed = 0.1F;
  SeedRandom(5);
  struct Draw {
    int dir;
    double x, y;
    int life;
  };
  std::vector<Draw> expected;
  // The draw order per brick column is direction, x, y, life, from column 0 to 3. An extra or
  // reordered random call in the drop would shift every later value.
  for (int j = 0; j < 4; ++j) {
    Draw d{};
    d.dir = Random(2) == 0 ? 1 : -1;
    d.x = RandomReal();
    d.y = RandomReal();
    d.life = 180 + Random(40);
    expected.push_back(d);
  }
  SeedRandom(5);
  Cur().Fall();
  // The distance fallen in this one frame. Each spark's height is a random share of it above the
  // new position, so the trail covers the path just travelled.
  const float drop = 20 - Cur().PosY;
  ASSERT_EQ(SparkCount(), 4);
  // Newest first: the list holds column 3's spark at its head.
  const TSpark* s = g.Sparks.get();
  for (int j = 3; j >= 0; --j, s = s->Next.get()) {
    const Draw& d = expected[static_cast<std::size_t>(j)];
    EXPECT_EQ(s->Dir, d.dir);
    EXPECT_NEAR(s->X, Cur().PosX + static_cast<float>(j) + d.x - 0.5, 1e-4);
    EXPECT_NEAR(s->Y, Cur().PosY + d.y * drop, 1e-4);
    EXPECT_EQ(s->Life, d.life);
  }
  test::StartFreshGame();
  g.FrameDelta = 16;
  test::PutFigure(kSquare, 1, 4, 20);
  g.FallSpeed = 0.05F;
  Cur().Fall();
  EXPECT_EQ(SparkCount(), 0) << "a soft drop leaves no trail";
}

TEST_F(FigureRules, ATurnAtAWallPushesTheFigureInsideOrDoesNothing) {
  struct Case {
    const char* name;
    int turn, col, row;
    std::vector<std::pair<int, int>> stack;
    bool turns;
    int colAfter;
  };
  // Standing in turn 4 at box column 0, the bar fills column 1; lying, it would need columns 0 to
  // 3, so it is pushed to 1 to 4. With a brick at row 10, column 4 that place is taken, and
  // neither push nor turn happens. At row 1 a standing bar would reach below the floor.
  const std::vector<Case> cases = {
      {"left wall pushes right", 4, 0, 10, {}, true, 1},
      {"right wall pushes left", 2, 8, 10, {}, true, 7},
      {"pushed figure meets the stack", 4, 0, 10, {{10, 4}}, false, 0},
      {"no room below the floor", 1, 4, 1, {}, false, 4},
      {"free turn stays put", 1, 4, 10, {}, true, 4},
  };
  for (const Case& c : cases) {
    test::StartFreshGame();
    for (auto cell : c.stack) test::Fill({cell});
    test::PutFigure(kBar, c.turn, c.col, c.row);
    Cur().TryTurn();
    EXPECT_EQ(Cur().Turning, c.turns) << c.name;
    EXPECT_EQ(Cur().Col, c.colAfter) << c.name;
    // The push moves the drawn position together with the column, in one jump, before the
    // animation begins.
    EXPECT_FLOAT_EQ(Cur().PosX, static_cast<float>(c.colAfter)) << c.name;
    EXPECT_EQ(Cur().Turn, c.turn) << c.name << ": the turn changes only when the animation ends";
  }
}

TEST_F(FigureRules, TheTurnAnimationEndsOnTheNextTurnInEitherDirection) {
  TGameState& g = GameState;
  for (const flag forward : {flag{1}, flag{0}}) {
    test::StartFreshGame();
    g.FrameDelta = 16;
    g.TurnForward = forward;
    g.RotationSpeed = 0.75F;  // a quarter turn in 120 ms
    test::PutFigure(3, 1, 4, 10);
    Cur().TryTurn();
    ASSERT_TRUE(Cur().Turning);
    Cur().AnimateTurn();
    // A frame turns 0.75 * 16 = 12 degrees, here in radians; acos(-1) is pi.
    const float angle = 16 * 0.75F * std::acos(-1.0F) / 180;
    EXPECT_FLOAT_EQ(Cur().TurnAngle, angle);
    EXPECT_EQ(g.TurnMatrix, MatrixRotationZ(forward != 0 ? -angle : angle));
    // Counts the AnimateTurn call already made above. 90 / 12 is 7.5, so the eighth frame
    // completes the turn.
    int frames = 1;
    while (Cur().Turning) {
      Cur().AnimateTurn();
      ++frames;
    }
    EXPECT_EQ(frames, 8);
    // Turns run from 1 to 4 and wrap, so going back from 1 gives 4.
    EXPECT_EQ(Cur().Turn, forward != 0 ? 2 : 4);
    EXPECT_EQ(Cur().TurnAngle, 0);
  }
}

TEST_F(FigureRules, AGrowingFigureReachesItsTargetAndStops) {
  Cur().Place(kSquare, 1, 4, 20, 0, 0.5F);
  int frames = 0;
  while (Cur().Scale < 1.0F) {
    Cur().GrowScale(1.0F);
    ++frames;
  }
  EXPECT_EQ(frames, 11);  // 0.5 + 11 * 16 * 0.003 passes 1.0 and is clamped
  EXPECT_FLOAT_EQ(Cur().Scale, 1.0F);
  EXPECT_EQ(Cur().ScaleMatrix, MatrixScaling(1.0F));
  Cur().ScaleMatrix = MatrixIdentity();
  Cur().GrowScale(1.0F);
  EXPECT_EQ(Cur().ScaleMatrix, MatrixIdentity()) << "nothing changes once grown";
}

TEST_F(FigureRules, TheSpaceGraceAllowsOneWholeSideStepThenFallsAtTheLevelSpeed) {
  TGameState& g = GameState;
  test::PutFigure(kSquare, 1, 4, 2);
  g.FallSpeed = 0.08F;
  Cur().Fall();
  ASSERT_EQ(g.Resting, 1);
  Cur().Slide = 2;
  Cur().SlideRight();
  // During the grace a single call covers the whole cell, whereas a free slide at 0.022 takes
  // three frames.
  EXPECT_EQ(Cur().Col, 5);
  EXPECT_FLOAT_EQ(Cur().PosX, 5.0F);
  EXPECT_EQ(Cur().Slide, 0);
  EXPECT_EQ(g.Resting, 0);
  EXPECT_FLOAT_EQ(g.FallSpeed, g.BaseFallSpeed);
  // The grace belongs to the Space speed. Back at the level speed the figure lands at once, though
  // the timer has not run out.
  Cur().Fall();
  EXPECT_TRUE(CellFilled(1, 6) && CellFilled(1, 7)) << "lands one column to the right";
}

TEST_F(FigureRules, ASlideRefusedHalfwayKeepsThePartialPositionAndTheOldColumn) {
  TGameState& g = GameState;
  test::PutFigure(kSquare, 1, 4, 15);  // bricks in columns 5 and 6, rows 15 and 14
  g.SlideSpeed = 0.022F;
  Cur().Slide = 2;
  Cur().SlideRight();
  // One frame covers 0.352 of a cell. Col changes only when the full cell is done, so it stays 4
  // while PosX is 4.352.
  const float partial = 4 + 16 * 0.022F;
  EXPECT_FLOAT_EQ(Cur().PosX, partial);
  EXPECT_EQ(Cur().Col, 4);
  // The square's lower row is 14, so this brick in row 13 lies one row lower, in column 7 where
  // the slide is heading. A slide also needs the row below free, since the figure may already be
  // sinking into it.
  test::Fill({{13, 7}});  // the figure has fallen beside a brick
  Cur().SlideRight();
  EXPECT_EQ(Cur().Slide, 0);
  EXPECT_FLOAT_EQ(Cur().PosX, partial);
  EXPECT_EQ(Cur().Col, 4);
}

TEST_F(FigureRules, SlidesStopAtWallsTheFloorAndTheStackAndCompleteAfterOneCell) {
  TGameState& g = GameState;
  struct Case {
    const char* name;
    int col, row, slide;
    std::vector<std::pair<int, int>> stack;
    int framesToEnd, colAfter;
  };
  // A refused slide ends on its first call with the column unchanged. In the floor case the square
  // fills rows 2 and 1, and the row below them is outside the glass. The free step needs three
  // frames, as 3 * 0.352 passes one cell, and then snaps to column 3 exactly.
  const std::vector<Case> cases = {
      {"left wall", 0, 10, 1, {}, 1, 0},  // the square's bricks are in columns 1 and 2
      {"right wall", 8, 10, 2, {}, 1, 8},
      {"floor while falling", 4, 2, 1, {}, 1, 4},
      {"stack beside the row below", 4, 10, 1, {{9, 4}}, 1, 4},
      {"free step completes", 4, 10, 1, {}, 3, 3},
  };
  for (const Case& c : cases) {
    test::StartFreshGame();
    g.FrameDelta = 16;
    g.SlideSpeed = 0.022F;
    for (auto cell : c.stack) test::Fill({cell});
    test::PutFigure(kSquare, 1, c.col, c.row);
    Cur().Slide = static_cast<std::uint8_t>(c.slide);
    int frames = 0;
    while (Cur().Slide != 0 && frames < 20) {
      c.slide == 1 ? Cur().SlideLeft() : Cur().SlideRight();
      ++frames;
    }
    EXPECT_EQ(frames, c.framesToEnd) << c.name;
    EXPECT_EQ(Cur().Col, c.colAfter) << c.name;
    EXPECT_FLOAT_EQ(Cur().PosX, static_cast<float>(c.colAfter)) << c.name;
  }
}

TEST_F(FigureRules, TheSpawnTestUsesTheNewFiguresOwnShape) {
  TGameState& g = GameState;
  struct Case {
    int kind, turn;
    bool over;
  };
  // Row 20 holds bricks in columns 4 and 7: the square (columns 5, 6) fits, the bar does not.
  const Case cases[] = {{kSquare, 1, false}, {kBar, 1, true}};
  for (const Case& c : cases) {
    test::StartFreshGame();
    test::Fill({{20, 4}, {20, 7}});
    // Rests on the floor in columns 1 and 2, away from the spawn place, so a single Fall lands it
    // and brings in the next figure.
    test::PutFigure(kSquare, 1, 0, 2);
    Next().Place(c.kind, c.turn, -6, 18, 0, 0.4F);
    Cur().Fall();
    EXPECT_EQ(g.GameOver, c.over) << "kind " << c.kind;
    // The landing requests its own sound too, so only the last request tells whether the game
    // ended.
    const bool gameOverSound = SoundRequests().back() == TSoundRequest{sndGameOver, true};
    EXPECT_EQ(gameOverSound, c.over);
    EXPECT_EQ(Cur().Kind(), c.kind) << "the figure is placed even when it does not fit";
  }
}

}  // namespace
}  // namespace vz
