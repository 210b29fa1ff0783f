// Pause, the abort question, game over, the fades, and the high-score table logic.
#include <gtest/gtest.h>

#include "audio/Sound.h"
#include "game/ActionKeys.h"
#include "game/StateScreens.h"
#include "menu/Menu.h"
#include "platform/Clock.h"
#include "tests/TestWorld.h"

namespace vz {
namespace {

// Fills one table from rank 1 down, so the points must be given in descending order. Index 0 and
// the ranks past the end of the list keep what they held. Each name carries its points, 900 giving
// "P900", so an entry that has moved can still be recognised.
void SetTable(int type, std::initializer_list<int> points) {
  int rank = 1;
  for (int p : points) HighScores[type][rank++] = {"P" + std::to_string(p), p};
}

TEST(Pause, ThirtySecondsOfPauseDoNotCountAsPlay) {
  test::TPlayer player(2);
  player.Frames(10, 1000);
  ASSERT_EQ(GameState.GameTimeSec, 10);
  player.Press(SC_P);
  player.Frame();
  player.Release(SC_P);
  ASSERT_EQ(GameState.Paused, 1);
  const float posY = GameState.CurFigure->PosY;
  player.Frames(30, 1000);
  EXPECT_FLOAT_EQ(GameState.CurFigure->PosY, posY) << "the glass stands still";
  // The other pause key, to show that a pause begun with P can be ended with it.
  player.Press(SC_PAUSE);
  player.Frame();
  player.Release(SC_PAUSE);
  EXPECT_EQ(GameState.Paused, 0);
  player.Frame();
  // The clock has moved a little over 40 s by now, so a pause that counted as play would give 40
  // here.
  EXPECT_EQ(GameState.GameTimeSec, 10);
  EXPECT_EQ(GameState.SecondsToLineAdd, 35) << "the garbage row comes 30 s later in clock time";
}

TEST(Pause, EscDuringThePauseResumesWithoutAskingToAbort) {
  test::TPlayer player;
  player.Press(SC_P);
  player.Frame();
  player.Release(SC_P);
  player.Frame();
  player.Press(SC_ESCAPE);
  player.Frame();
  EXPECT_EQ(GameState.Paused, 0);
  // Esc is still held: the press that ended the pause must not be read as the leave key in the
  // following frames.
  player.Frames(3);
  EXPECT_EQ(GameState.AbortAsked, 0);
}

TEST(Pause, PAndEscTogetherShowThePauseAndEndWithOneResume) {
  test::TPlayer player;
  player.Press(SC_P);
  player.Press(SC_ESCAPE);
  player.Frame();
  EXPECT_EQ(GameState.Paused, 1);
  EXPECT_EQ(GameState.AbortAsked, 1);
  player.Release(SC_P);
  player.Release(SC_ESCAPE);
  // A frame with both keys up makes the next P a new press, and that single press has to clear
  // both flags.
  player.Frame();
  player.Press(SC_P);
  player.Frame();
  EXPECT_EQ(GameState.Paused + GameState.AbortAsked, 0);
}

TEST(AbortQuestion, NoResumesYesFadesOutToTheMainMenu) {
  for (int answer : {SC_N, SC_ESCAPE, SC_Y, SC_RETURN}) {
    test::TPlayer player;
    // Any page other than 0, so that the check for page 0 below shows that leaving resets it.
    MenuState.MenuPage = 4;
    player.Press(SC_ESCAPE);
    player.Frame();
    player.Release(SC_ESCAPE);
    player.Frame();
    ASSERT_EQ(GameState.AbortAsked, 1);
    player.Press(answer);
    player.Frame();
    player.Release(answer);
    const bool leaves = answer == SC_Y || answer == SC_RETURN;
    // Yes keeps the question flag at 1 and locks the input while the screen fades; No clears the
    // flag and locks nothing.
    EXPECT_EQ(GameState.AbortAsked, leaves ? 1 : 0) << answer;
    EXPECT_EQ(GameState.InputLocked, leaves ? 1 : 0) << answer;
    if (!leaves) continue;
    // The limit keeps a fade that never ends from hanging the test; the MenuMode check then fails
    // instead.
    for (int i = 0; i < 40 && GameState.MenuMode == 0; ++i) player.Frame();
    EXPECT_EQ(GameState.MenuMode, 1);
    EXPECT_EQ(GameState.FadeAlpha, 255);
    EXPECT_EQ(GameState.FadingIn, 1);
    EXPECT_EQ(MenuState.MenuPage, 0);
    EXPECT_EQ(MenuState.MenuItem, 1);
    EXPECT_EQ(GameState.KeyEnter, 0);
  }
}

// A leave key that is also an answer (Enter, Y), held for a few frames as a person presses it,
// asks the question and leaves the answer to the next press: pressing the leave key again goes on
// playing, as Esc does, and Enter or Y pressed anew leaves.
TEST(AbortQuestion, TheKeyThatAsksDoesNotAnswer) {
  for (const int leave : {SC_RETURN, SC_Y}) {
    test::TPlayer player;
    ActionKeys[TAction::Leave] = {leave};
    player.Press(leave);
    player.Frames(5);
    player.Release(leave);
    player.Frames(2);
    EXPECT_EQ(GameState.AbortAsked, 1) << leave;
    EXPECT_EQ(GameState.InputLocked, 0) << leave;
    // The frame after the release lets the game see the key up, so that two taps of one key count
    // as two presses.
    const auto tap = [&](int key) {
      player.Press(key);
      player.Frame();
      player.Release(key);
      player.Frame();
    };
    tap(leave);
    EXPECT_EQ(GameState.AbortAsked, 0) << leave;
    tap(leave);
    EXPECT_EQ(GameState.AbortAsked, 1) << leave;
    // The answer has to be the key that is not the leave key, which would only resume the game.
    tap(leave == SC_RETURN ? SC_Y : SC_RETURN);
    EXPECT_EQ(GameState.InputLocked, 1) << leave;
    // ActionKeys outlives the test. The checks above are EXPECT, which carry on after a failure,
    // so this reset is still reached.
    ActionKeys = StandardActionKeys();
  }
}

TEST(AbortQuestion, HoldingEscResumesAfterASecondAndThenAsksAgain) {
  test::TPlayer player;
  player.Press(SC_ESCAPE);
  player.Frame();
  ASSERT_EQ(GameState.AbortAsked, 1);
  int frames = 0;
  while (GameState.AbortAsked == 1 && frames < 200) {
    player.Frame();
    ++frames;
  }
  // Counting starts after the frame that asked: 62 frames make 992 ms, and 63 make 1008 ms, the
  // first total to reach 1000.
  EXPECT_EQ(frames, 63) << "1000 ms of holding at 16 ms a frame";
  player.Frame();
  EXPECT_EQ(GameState.AbortAsked, 1) << "the game frame's own Esc rule asks again";
}

TEST(Fade, KeysDoNothingWhileTheFadeRunsAndItEndsAtFullBlack) {
  test::TPlayer player;
  GameState.GameOver = 1;
  player.Press(SC_SPACE);
  player.Frame();
  player.Release(SC_SPACE);
  ASSERT_EQ(GameState.InputLocked, 1);
  std::vector<int> alphas;
  while (GameState.MenuMode == 0) {
    player.Press(SC_ESCAPE);
    player.Frame();
    alphas.push_back(GameState.FadeAlpha);
    ASSERT_LT(alphas.size(), 40U);
  }
  EXPECT_EQ(GameState.KeyEsc, 0) << "the poll is skipped while the keys are locked";
  EXPECT_EQ(alphas.back(), 255);
  // Round(16 * 0.75) = 12 a frame, the first step in the frame of the key press: 22 frames of
  // 16 ms, about 340 ms.
  EXPECT_EQ(alphas.front(), 24);
  // The frame of the key press ran before the loop, at 12, so the list holds the remaining steps:
  // 24, 36 and so on to 252, then 264 cut to 255.
  EXPECT_EQ(alphas.size(), 21U);
}

TEST(GameOver, ARankThreeScoreMovesTheTableDownAndOpensTheNameEntry) {
  test::TPlayer player(3);
  SetTable(3, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100});
  auto before = HighScores[3];
  GameState.Score = 850;
  // This frame works out the position while the game still runs: 850 passes 800 and stops below
  // 900, hence rank 3.
  player.Frame();
  EXPECT_EQ(GameState.TablePosition, 3);
  GameState.GameOver = 1;
  player.Press(SC_RETURN);
  while (GameState.MenuMode == 0) player.Frame();
  const auto& table = HighScores[3];
  EXPECT_EQ(table[2], before[2]);
  EXPECT_EQ(table[3], (THighScoreEntry{"", 850}));
  // The old ranks 3 to 9 now stand at 4 to 10, and the old rank 10 with its 100 points has dropped
  // out.
  for (int rank = 4; rank <= 10; ++rank) EXPECT_EQ(table[rank], before[rank - 1]) << rank;
  EXPECT_EQ(MenuState.NameEntryActive, 1);
  EXPECT_EQ(MenuState.MenuPage, 3);
  EXPECT_EQ(MenuState.HighScoreView, 3);
  EXPECT_EQ(GameState.GameOver, 0);
  EXPECT_EQ(GameState.Score, 0) << "the game was reset for the next one";
}

TEST(GameOver, BelowTheTableLeavesItAloneAndOpensThePageWithoutNameEntry) {
  test::TPlayer player(1);
  SetTable(1, {100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
  // Copies all the tables, not just table 1, so that a write into the wrong one would show too.
  const auto before = HighScores;
  GameState.Score = 5;
  GameState.GameOver = 1;
  player.Press(SC_LCONTROL);
  while (GameState.MenuMode == 0) player.Frame();
  // One past the last rank means no place: 5 points do not beat the 10 at rank 10.
  EXPECT_EQ(GameState.TablePosition, 11);
  EXPECT_EQ(HighScores, before);
  EXPECT_EQ(MenuState.NameEntryActive, 0);
  EXPECT_EQ(MenuState.MenuPage, 3);
  EXPECT_EQ(MenuState.HighScoreView, 1);
}

TEST(HighScoreTable, ThePositionClimbsOnlyPastStrictlyLowerScores) {
  struct Case {
    std::initializer_list<int> table;
    int score, position;
  };
  // Equal points rank below the entries already there: against 500, 400, 400 a score of 400 comes
  // 4th and 401 comes 2nd. The three-entry cases also need less than 400 points at ranks 4 to 10,
  // which SetTable leaves alone.
  const Case cases[] = {
      {{500, 400, 400}, 400, 4},
      {{500, 400, 400}, 401, 2},
      {{500, 400, 400}, 500, 2},
      {{500, 400, 400}, 501, 1},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 11},
      {{9, 9, 9, 9, 9, 9, 9, 9, 9, 8}, 9, 10},
      {{9, 9, 9, 9, 9, 9, 9, 9, 9, 8}, 10, 1},
  };
  for (const Case& c : cases) {
    test::TPlayer player(2);
    SetTable(2, c.table);
    GameState.Score = c.score;
    UpdateTablePosition();
    EXPECT_EQ(GameState.TablePosition, c.position) << c.score;
  }
}

TEST(HighScoreTable, AReplayedGameIsCountedAgainstTheTableWithoutItsOwnEntry) {
  struct Case {
    int replayed, score, position;
  };
  // The table holds each replayed game's own score at its rank (ranks 1 and 2 tie); left out,
  // the game ends at its own rank, below the entries of equal points.
  const Case cases[] = {{1, 1000, 2}, {2, 1000, 2}, {4, 700, 4}, {10, 100, 10}, {10, 0, 11}};
  // Without rank 1 the table starts 1000, 800, so 1000 ties with the first entry and comes 2nd.
  // Without rank 10 the last place holds 0, which 100 beats for rank 10 but 0 does not, giving 11.
  for (const Case& c : cases) {
    test::TPlayer player(3);
    SetTable(3, {1000, 1000, 800, 700, 600, 500, 400, 300, 200, 100});
    ReplayedRank = c.replayed;
    GameState.Score = c.score;
    UpdateTablePosition();
    EXPECT_EQ(GameState.TablePosition, c.position) << "replaying rank " << c.replayed;
  }
  // The ranks below the left-out one move up, and the last holds a new table's zero.
  test::TPlayer player(3);
  SetTable(3, {1000, 1000, 800, 700, 600, 500, 400, 300, 200, 100});
  ReplayedRank = 3;
  const auto points = RivalPoints();
  EXPECT_EQ(points[2], 1000);
  EXPECT_EQ(points[3], 700);
  EXPECT_EQ(points[10], 0);
  // ReplayedRank outlives the test; ranks start at 1, so 0 leaves no entry out in later tests.
  ReplayedRank = 0;
}

TEST(HighScoreTable, InsertingAtRankTenReplacesOnlyTheLastEntry) {
  test::TPlayer player(4);
  SetTable(4, {100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
  const auto before = HighScores[4];
  GameState.Score = 15;
  // Set by hand to test the insertion alone: 15 belongs between 20 and 10, and below rank 10 there
  // is nothing to move down.
  GameState.TablePosition = 10;
  EXPECT_TRUE(EnterHighScore());
  for (int rank = 1; rank <= 9; ++rank) EXPECT_EQ(HighScores[4][rank], before[rank]);
  EXPECT_EQ(HighScores[4][10], (THighScoreEntry{"", 15}));
}

}  // namespace
}  // namespace vz
