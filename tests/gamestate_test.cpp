/*
 * Checks what the shared global GameState holds after a reset, after start-up and after edits to
 * the spark list, and how glass cells are addressed. The tests begin with test::StartFreshGame,
 * except the start-up one, which assigns a default TGameState and builds the rule objects itself.
 * The reset tests first leave values that NewGame must replace or keep, then call it and read the
 * same global back. The clock and the random stream are shared as well, so seeding and clock
 * changes have to come before the call under test.
 */
#include "game/GameState.h"

#include <gtest/gtest.h>

#include "game/Sparks.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "tests/TestWorld.h"

namespace vz {
namespace {

TEST(NewGame, ResetsTheGlassFiguresAndCounters) {
  test::StartFreshGame();
  TGameState& g = GameState;
  g.Score = 1234;
  g.Level = 5;
  g.BaseFallSpeed = g.FallSpeed = 0.05F;
  g.KeyLeft = g.KeyCtrl = g.KeyN = 1;
  g.Paused = g.AbortAsked = 1;
  test::FillRow(1);
  g.FlyingRows[3][1] = std::make_unique<TBrick>(2, 1.0F, 1.0F, 0.0F);
  AddSpark(1, 0, 0);
  g.Glass[4][4].Brick->World = MatrixTranslation(9, 9, 9);
  // Moves the clock past the first start, so a GameStartTime kept from StartFreshGame would no
  // longer equal Clock().
  AdvanceClockBy(5000);

  NewGame();

  for (int row = 1; row <= 20; ++row) {
    for (int col = 1; col <= 10; ++col) {
      const TGlassCell& cell = Cell(row, col);
      ASSERT_EQ(cell.Empty, 1);
      ASSERT_NE(cell.Brick, nullptr);
      EXPECT_EQ(cell.Brick->World,
                MatrixTranslation(static_cast<float>(col), static_cast<float>(row), 0));
      EXPECT_EQ(cell.Brick->TextureNumber, 1);
    }
  }
  for (const TFlyingRow& slot : g.FlyingRows) EXPECT_EQ(slot[1], nullptr);
  EXPECT_EQ(g.Sparks, nullptr);
  EXPECT_EQ(g.Level, 1);
  EXPECT_EQ(g.Score, 0);
  EXPECT_FLOAT_EQ(g.FallSpeed, 0.0019F);
  EXPECT_FLOAT_EQ(g.BaseFallSpeed, 0.0019F);
  EXPECT_EQ(g.GameStartTime, Clock());
  // All five were set to 1 above, so a single one left uncleared makes the sum positive.
  EXPECT_EQ(g.KeyLeft + g.KeyCtrl + g.KeyN + g.Paused + g.AbortAsked, 0);
  EXPECT_GE(g.VoiceCycle, 0);
  EXPECT_LE(g.VoiceCycle, 6);
  const TFigure& cur = *g.CurFigure;
  EXPECT_EQ(cur.Col, 4);
  EXPECT_EQ(cur.Row, 20);
  EXPECT_FLOAT_EQ(cur.Scale, 0.5F);
  EXPECT_EQ(g.NextFigure->Col, -6);
  EXPECT_EQ(g.NextFigure->Row, 18);
  EXPECT_FLOAT_EQ(g.NextFigure->Scale, 0.4F);
}

TEST(NewGame, LeavesTheGameTypePositionGarbageClockAndHoldTimers) {
  test::StartFreshGame();
  TGameState& g = GameState;
  // Non-zero values throughout, so that clearing one of these fields would show.
  g.GameType = 4;
  g.TablePosition = 11;
  g.SecondsToLineAdd = 17;
  g.SideTimer = 3;
  g.DropTimer = -40;
  g.TurnTimer = 12;
  g.EscTimer = 5;
  g.PauseTimer = 6;
  g.EnterTimer = 7;
  g.GameOver = 1;
  NewGame();
  EXPECT_EQ(g.GameType, 4);
  EXPECT_EQ(g.TablePosition, 11);
  EXPECT_EQ(g.SecondsToLineAdd, 17);
  EXPECT_EQ(g.SideTimer, 3);
  EXPECT_EQ(g.DropTimer, -40);
  EXPECT_EQ(g.TurnTimer, 12);
  EXPECT_EQ(g.EscTimer, 5);
  EXPECT_EQ(g.PauseTimer, 6);
  EXPECT_EQ(g.EnterTimer, 7);
  EXPECT_EQ(g.GameOver, 1) << "the game-over screen clears it, not the reset";
}

TEST(NewGame, DrawsTheTurnBeforeTheKindForEachFigure) {
  test::StartFreshGame(1000, 77);
  SeedRandom(77);
  // The declarators of one declaration are evaluated left to right, so the stream is used as turn,
  // kind, turn, kind. Seeding with 77 again lets NewGame draw the same four numbers; an extra or
  // swapped draw there would shift the results.
  const int curTurn = 1 + Random(4), curKind = 1 + Random(7);
  const int nextTurn = 1 + Random(4), nextKind = 1 + Random(7);
  SeedRandom(77);
  NewGame();
  EXPECT_EQ(GameState.CurFigure->Turn, curTurn);
  EXPECT_EQ(GameState.CurFigure->Kind(), curKind);
  EXPECT_EQ(GameState.NextFigure->Turn, nextTurn);
  EXPECT_EQ(GameState.NextFigure->Kind(), nextKind);
}

TEST(StartUp, CreatesTheRuleObjectsAsAFreshProgramHasThem) {
  test::LoadShippedShapes();
  GameState = TGameState{};
  UseVirtualClock(777, 16);
  CreateRuleObjects();
  const TGameState& g = GameState;
  EXPECT_EQ(g.CurFigure->Kind(), 2);
  EXPECT_EQ(g.CurFigure->Turn, 1);
  EXPECT_EQ(g.CurFigure->Slide, 0);
  EXPECT_EQ(g.NextFigure->Kind(), 1);
  EXPECT_EQ(g.LastFrameTime, 777U);
  EXPECT_EQ(g.LandingGraceTimer, 100);
  EXPECT_GE(g.FlipKind, 0);
  EXPECT_LE(g.FlipKind, 5);
  EXPECT_EQ(g.MenuMode, 1);
  EXPECT_EQ(g.TurnForward, 1);
}

TEST(Glass, BottomLeftCellIsRowOneColumnOne) {
  test::StartFreshGame();
  EXPECT_EQ(Cell(1, 1).Brick->World, MatrixTranslation(1, 1, 0));
  EXPECT_EQ(Cell(20, 10).Brick->World, MatrixTranslation(10, 20, 0));
  // Both indexes start at 1, so 0 is out of range just as row 21 and column 11 are.
  EXPECT_THROW(Cell(0, 1), RangeError);
  EXPECT_THROW(Cell(21, 1), RangeError);
  EXPECT_THROW(Cell(1, 11), RangeError);
  // A figure at column 4, row 20 covers columns 4 to 7 and rows 20 down to 17 of its box: the
  // box's cell (3, 3) is glass cell (17, 7).
  test::PutFigure(1, 1, 4, 20);
  EXPECT_EQ(GameState.CurFigure->Row - 3, 17);
  EXPECT_EQ(GameState.CurFigure->Col + 3, 7);
}

TEST(Sparks, RemoveUnlinksTheRightNodeAndALongTrailFreesWithoutRecursion) {
  test::StartFreshGame();
  AddSpark(1, 1, 0);
  AddSpark(-1, 2, 0);
  AddSpark(1, 3, 0);                    // list: 3, 2, 1
  // The argument is the node before the one to unlink. The head has no such node, which is why
  // null stands for it below.
  RemoveSpark(GameState.Sparks.get());  // removes 2
  ASSERT_EQ(SparkCount(), 2);
  EXPECT_FLOAT_EQ(GameState.Sparks->X, 3);
  EXPECT_FLOAT_EQ(GameState.Sparks->Next->X, 1);
  RemoveSpark(nullptr);  // removes the head
  EXPECT_FLOAT_EQ(GameState.Sparks->X, 1);
  EXPECT_GE(GameState.Sparks->Life, 180);
  EXPECT_LE(GameState.Sparks->Life, 219);

  // If each node were destroyed inside its predecessor's destruction, this list would nest 500000
  // calls and could exhaust the stack.
  for (int i = 0; i < 500000; ++i) AddSpark(1, 0, 0);
  FreeSparks();
  EXPECT_EQ(SparkCount(), 0);
}

}  // namespace
}  // namespace vz
