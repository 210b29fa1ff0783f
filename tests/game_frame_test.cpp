// The game frame driven through the keyboard snapshot and the virtual clock, as a player's run.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/Sound.h"
#include "common/KeySnapshot.h"
#include "game/ActionKeys.h"
#include "game/GameFrame.h"
#include "game/Sparks.h"
#include "game/StateScreens.h"
#include "platform/Clock.h"
#include "tests/TestWorld.h"

namespace vz {
namespace {

constexpr int kBar = 1, kSquare = 2, kT = 3;

TFigure& Cur() { return *GameState.CurFigure; }

TEST(GameKeys, HoldingLeftStepsOnceThenRepeatsAfterTheInterval) {
  test::TPlayer player;
  GameState.SideRepeatInterval = 340;
  test::PutFigure(kSquare, 1, 6, 20);  // room for six steps to the left
  player.Frame();
  player.Press(SC_LEFT);
  std::vector<int> stepFrames;
  int col = Cur().Col;
  for (int frame = 1; frame <= 40; ++frame) {
    player.Frame();
    if (Cur().Col != col) stepFrames.push_back(frame);
    col = Cur().Col;
  }
  // The first step starts at once and takes three 16 ms frames; the next starts when the 340 ms
  // timer has run out (frame 23), and from then on one after another.
  ASSERT_GE(stepFrames.size(), 4U);
  EXPECT_EQ(stepFrames[0], 3);
  EXPECT_EQ(stepFrames[1], 25);
  EXPECT_EQ(stepFrames[2], 28);
  EXPECT_EQ(stepFrames[3], 31);
}

TEST(GameKeys, UpTurnsOnceAndHeldTurnsAgainOnlyAfterItsDelay) {
  test::TPlayer player;
  GameState.RotationSpeed = 0.75F;  // a quarter turn takes 120 ms
  test::PutFigure(kT, 1, 4, 18);
  player.Frame();
  player.Press(SC_UP);
  player.Frame();
  EXPECT_TRUE(Cur().Turning);
  player.Frames(10);  // the turn has ended; the key is still held
  EXPECT_FALSE(Cur().Turning);
  EXPECT_EQ(Cur().Turn, 2);
  player.Frames(27);  // the timer, loaded with 600, is still at 8 after 37 frames
  EXPECT_EQ(Cur().Turn, 2);
  EXPECT_FALSE(Cur().Turning);
  player.Frame();  // run out: the held key turns again
  EXPECT_TRUE(Cur().Turning);
  player.Release(SC_UP);
  player.Frames(10);
  EXPECT_EQ(Cur().Turn, 3);
}

TEST(GameKeys, DropSpeedsAndWhatReleasingTheKeyDoes) {
  struct Case {
    int key;
    float held, afterRelease;
  };
  const Case cases[] = {
      {SC_DOWN, 0.05F, 0.0019F},  // a soft drop ends with its key, in the same frame
      {SC_SPACE, 0.08F, 0.08F},   // hard drops keep going until the figure lands
      {SC_LCONTROL, 0.1F, 0.1F},
      {SC_RCONTROL, 0.1F, 0.1F},
  };
  for (const Case& c : cases) {
    test::TPlayer player;
    test::PutFigure(kBar, 1, 4, 20);
    test::FillRow(2, {});  // a floor far enough below that nothing lands in two frames
    test::FillRow(1, {});
    player.Frame();
    player.Press(c.key);
    player.Frame(1);
    EXPECT_FLOAT_EQ(GameState.FallSpeed, c.held) << c.key;
    player.Release(c.key);
    player.Frame(1);
    EXPECT_FLOAT_EQ(GameState.FallSpeed, c.afterRelease) << c.key;
  }
}

TEST(GameKeys, SpaceAndDownPressedTogetherDropSoftly) {
  test::TPlayer player;
  player.Press(SC_SPACE);
  player.Press(SC_DOWN);
  player.Frame();
  EXPECT_FLOAT_EQ(GameState.FallSpeed, 0.05F);
}

TEST(GameKeys, AFailedKeyboardReadLeavesEveryFlagAsItWas) {
  test::TPlayer player;
  player.Press(SC_LEFT);
  player.Frame();
  ASSERT_EQ(GameState.KeyLeft, 1);
  player.Keyboard().SetFocus(false);  // focus lost: the read fails, keys read as they were
  player.Frame();
  EXPECT_EQ(GameState.KeyLeft, 1);
  EXPECT_FALSE(ReadKeyboard());
  player.Keyboard().SetFocus(true);
  ASSERT_TRUE(AcquireKeyboard(true));
  player.Frame();
  EXPECT_EQ(GameState.KeyLeft, 0) << "the key went up while the window was away";
}

TEST(GameKeys, ALostDeviceIsRecoveredWithinTheSamePoll) {
  test::TPlayer player;
  player.Press(SC_P);
  player.Keyboard().LoseInputOnce();
  EXPECT_TRUE(ReadKeyboard());
  EXPECT_TRUE(KeyIsDown(SC_P));
  player.Keyboard().LoseInputOnce();
  player.Keyboard().FailAcquire(true);
  EXPECT_FALSE(ReadKeyboard());
}

TEST(GameKeys, ControllersKeepTheirActionsWhateverKeysTheKeyboardIsGiven) {
  // Left on A alone. A controller's left presses the arrow; a key stays down while the keyboard
  // or a controller holds it.
  struct Step {
    int key;
    bool down, byPad;
    bool left, arrowDown;  // afterwards: the Left action, the arrow key
  };
  const Step steps[] = {
      {SC_LEFT, true, false, false, true},  // the keyboard's arrow is no longer Left
      {SC_LEFT, true, true, true, true},    // the controller's is
      {SC_LEFT, false, false, true, true},  // the keyboard lets go: the controller still holds
      {SC_LEFT, false, true, false, false},
      {SC_A, true, true, false, false},  // a controller's keys go by the standard actions
      {SC_A, false, true, false, false},
      {SC_A, true, false, true, false},
  };
  test::TPlayer player;
  const TActionKeys saved = ActionKeys;
  ActionKeys[TAction::Left] = {SC_A};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    player.Keyboard().SetKey(s.key, s.down, s.byPad);
    ASSERT_TRUE(ReadKeyboard());
    EXPECT_EQ(ActionIsDown(ActionKeys, TAction::Left), s.left) << "step " << i;
    EXPECT_EQ(KeyIsDown(SC_LEFT), s.arrowDown) << "step " << i;
  }
  // A controller's tap between two polls acts too.
  player.Keyboard().SetKey(SC_A, false);
  player.Keyboard().SetKey(SC_LEFT, true, true);
  player.Keyboard().SetKey(SC_LEFT, false, true);
  ASSERT_TRUE(ReadKeyboard());
  EXPECT_TRUE(ActionIsDown(ActionKeys, TAction::Left));
  ActionKeys = saved;
}

TEST(GameKeys, ATapBetweenTwoPollsActsInTheNextPollOnly) {
  struct Case {
    int key;
    bool (*acted)();
  };
  const Case cases[] = {
      {SC_LEFT, [] { return Cur().Slide == 1; }},
      {SC_UP, [] { return Cur().Turning; }},
      {SC_P, [] { return GameState.Paused == 1; }},
  };
  for (const Case& c : cases) {
    test::TPlayer player;
    test::PutFigure(kT, 1, 4, 18);
    player.Frame();
    player.Press(c.key);
    player.Release(c.key);
    player.Frame();
    EXPECT_TRUE(c.acted()) << c.key;
    player.Frame();
    EXPECT_FALSE(KeyIsDown(c.key)) << c.key << ": the tap counts once";
  }
}

TEST(GameOver, KeysHeldWhenTheGameEndsWaitForANewPressAndTheFinalScoreShows) {
  for (const int key : {SC_SPACE, SC_RETURN, SC_LCONTROL, SC_RCONTROL}) {
    test::TPlayer player;
    player.Press(key);
    player.Frame();
    GameState.Score = 345;
    EndGame();
    player.Frames(30);
    EXPECT_EQ(GameState.ShownScore, 345) << "the final score, not one still counting up";
    EXPECT_EQ(GameState.InputLocked, 0) << key << ": the game-over screen stays";
    player.Release(key);
    player.Press(key);  // released and pressed again between two polls
    player.Frame();
    EXPECT_EQ(GameState.InputLocked, 1) << key << ": the new press leaves it";
  }
}

TEST(GameFrame, AStalledFrameMovesAsIfOneHundredMillisecondsPassed) {
  test::TPlayer player;
  test::PutFigure(kSquare, 1, 4, 20);
  player.Frame(500);
  EXPECT_EQ(GameState.FrameDelta, 100U);
  EXPECT_NEAR(Cur().PosY, 20 - 100 * 0.0019F, 1e-5);
}

TEST(GameFrame, TheClockWrapGivesTheTrueSmallFrame) {
  test::StartFreshGame(0xFFFFFFF0U);
  GameState.LastFrameTime = Clock();
  GameState.GameStartTime = Clock();
  AdvanceClockBy(32);
  GameState.MenuMode = 0;
  GameFrame();
  EXPECT_EQ(GameState.FrameDelta, 32U);
  EXPECT_EQ(GameState.GameTimeSec, 0);
}

TEST(GameFrame, FiguresPerMinuteWaitsForFiveSecondsOfPlay) {
  test::TPlayer player;
  GameState.FiguresLanded = 3;
  player.Frames(5, 1000);
  EXPECT_EQ(GameState.GameTimeSec, 5);
  EXPECT_EQ(GameState.FiguresPerMinute, 0);
  player.Frame(1000);
  EXPECT_EQ(GameState.FiguresPerMinute, 30);  // 3 figures in 6 s
}

TEST(GameFrame, TheShownScoreCountsUpPerFrame) {
  test::TPlayer player;
  struct Case {
    int behind, step;
  };
  for (const Case c :
       {Case{150, 5}, Case{101, 5}, Case{100, 2}, Case{21, 2}, Case{20, 1}, Case{1, 1}}) {
    GameState.ShownScore = 0;
    GameState.Score = c.behind;
    player.Frame();
    EXPECT_EQ(GameState.ShownScore, c.step) << c.behind;
  }
}

TEST(GameFrame, AMessageBrightensThenFadesAndStaysHidden) {
  test::TPlayer player;
  GameState.MessageAlpha = 150;
  GameState.MessageFadeDir = 1;
  int frames = 0;
  while (GameState.MessageFadeDir == 1 && frames < 1000) {
    player.Frame(10);
    ++frames;
  }
  EXPECT_FLOAT_EQ(GameState.MessageAlpha, 255);
  EXPECT_NEAR(frames * 10, 955, 10);
  while (GameState.MessageAlpha >= 0 && frames < 1000) {
    player.Frame(10);
    ++frames;
  }
  player.Frames(20, 10);
  EXPECT_LT(GameState.MessageAlpha, 0) << "hidden until the next message";
  EXPECT_EQ(GameState.MessageFadeDir, 1);
}

TEST(Flip, AnEmptyGlassNeverFlipsAndAFlipRestoresItsColumn) {
  test::TPlayer player;
  player.Frames(200);
  EXPECT_EQ(GameState.FlipActive, 0);

  test::Fill({{1, 3}});
  GameState.FlipActive = 1;
  GameState.FlipCol = 3;
  GameState.FlipRow = 1;
  GameState.FlipKind = 2;
  GameState.FrameDelta = 90;
  for (int i = 0; i < 3; ++i) AnimateFlip();
  // Swinging about the centre of its top face: the centre sits below the face's midpoint.
  const TMatrix& w = Cell(1, 3).Brick->World;
  EXPECT_NEAR(w._43, -0.5F * std::sin(GameState.FlipAngle), 1e-5);
  AnimateFlip();  // 360 ms in all
  EXPECT_EQ(GameState.FlipActive, 0);
  EXPECT_EQ(Cell(1, 3).Brick->World, MatrixTranslation(3, 1, 0));
}

TEST(Sparks, SparksDriftFadeAndDieBelowFiftyOne) {
  test::TPlayer player;
  GameState.FrameDelta = 16;
  AddSpark(1, 5, 10);
  GameState.Sparks->Life = 60;
  player.Frame(16);  // life falls by Round(16 * 0.16) = 3
  ASSERT_EQ(SparkCount(), 1);
  EXPECT_EQ(GameState.Sparks->Life, 57);
  EXPECT_NEAR(GameState.Sparks->X, 5 + 0.0009 * 16, 1e-5);
  EXPECT_NEAR(GameState.Sparks->Y, 10 - 0.0025 * 16, 1e-5);
  player.Frames(2);
  EXPECT_EQ(SparkCount(), 1);  // 51
  player.Frame();
  EXPECT_EQ(SparkCount(), 0);  // 48
}

TEST(GameFrame, ARunOfPlayIsAPureFunctionOfSeedAndKeys) {
  auto play = [](std::uint64_t seed) {
    test::TPlayer player(4, seed);
    for (int i = 0; i < 3000; ++i) {
      if (i % 50 == 0) player.Press(SC_SPACE);
      if (i % 50 == 5) player.Release(SC_SPACE);
      if (i % 70 == 0) player.Press(SC_LEFT);
      if (i % 70 == 20) player.Release(SC_LEFT);
      if (i % 90 == 0) player.Press(SC_UP);
      if (i % 90 == 3) player.Release(SC_UP);
      if (GameState.GameOver != 0) break;
      player.Frame(16);
    }
    EXPECT_EQ(GameState.GameOver, 1) << "the script plays a whole game";
    EXPECT_GE(GameState.FiguresLanded, 5);
    return test::GlassPicture() + std::to_string(GameState.Score) + "/" +
           std::to_string(GameState.FiguresLanded);
  };
  const std::string a = play(3);
  EXPECT_EQ(a, play(3));
  EXPECT_NE(a, play(4));
}

}  // namespace
}  // namespace vz
