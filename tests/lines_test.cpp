// Line clearing, scoring, levels and the garbage rows.
#include "game/Lines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/Sound.h"
#include "game/GameFrame.h"
#include "game/GameTypes.h"
#include "platform/Clock.h"
#include "tests/TestWorld.h"

namespace vz {
namespace {

// The picture runs from row 20 down to row 1, with ten characters and a newline per row. The last
// n * 11 characters are therefore the bottom n rows, for example 33 characters for n = 3. n must
// not exceed the rows in the picture, or the unsigned subtraction wraps and substr throws.
std::string BottomRows(int n) {
  const std::string all = test::GlassPicture();
  return all.substr(all.size() - static_cast<std::size_t>(n) * 11);
}

// Rows 1 and 3 go. Row 2 has one removed row below it and lands in row 1; the brick in row 4 has
// two below it and lands in row 2.
TEST(CheckLines, TwoFullRowsWithAPartialRowBetween) {
  test::StartFreshGame();
  test::FillRow(1, {}, 3);
  test::FillRow(2, {4, 5});
  test::FillRow(3, {}, 3);
  test::Fill({{4, 1}});
  CheckLines();
  EXPECT_EQ(BottomRows(3),
            "..........\n"
            "#.........\n"
            "###..#####\n");
  // The full rows were filled with picture 3, so an 8 here shows that row 2's own pictures came
  // down with it.
  EXPECT_EQ(Cell(1, 1).Brick->TextureNumber, 8) << "the partial row keeps its pictures";
  EXPECT_EQ(GameState.Score, 100);
  EXPECT_EQ(GameState.Lines, 2);
  EXPECT_EQ(SoundRequests(), (std::vector<TSoundRequest>{{sndLineDel, true}}));
  EXPECT_TRUE(GameState.MessageText.empty());
}

TEST(CheckLines, ScoresSoundsAndMessagesByRowsRemoved) {
  struct Case {
    int rows, points;
    const char* message;
    float offset;
    int bonus;
  };
  const Case cases[] = {
      {1, 30, "", 0, 0},
      {2, 100, "", 0, 0},
      {3, 250, "Three Lines Cleared!", -4.9F, 250},
      {4, 500, "Four Lines Cleared!", -4.8F, 500},
  };
  for (const Case& c : cases) {
    test::StartFreshGame();
    GameState.VoiceCycle = 3;
    for (int row = 1; row <= c.rows; ++row) test::FillRow(row);
    CheckLines();
    EXPECT_EQ(GameState.Score, c.points) << c.rows;
    EXPECT_EQ(GameState.Lines, c.rows);
    EXPECT_EQ(GameState.MessageText, c.message);
    if (c.rows >= 3) {
      // The next voice of the cycle (cycle 4 plays effect 2), then the deeper clear.
      EXPECT_EQ(GameState.VoiceCycle, 4);
      EXPECT_EQ(SoundRequests(),
                (std::vector<TSoundRequest>{{sndSmashing, true}, {sndLineDelLow, true}}));
      EXPECT_FLOAT_EQ(GameState.MessageAlpha, 150);
      EXPECT_FLOAT_EQ(GameState.MessageOffsetX, c.offset);
      EXPECT_EQ(GameState.MessageSize, 5);
      EXPECT_EQ(GameState.MessageBonus, c.bonus);
    }
  }
}

// The cycle advances before the voice is chosen, and the effect is 6 minus the new value. From 5
// it goes to 6 and plays 0, wraps to 0 and plays 6, then 1 plays 5, and so on down to effect 1.
TEST(CheckLines, ThePraiseVoicesCycleThroughAllSeven) {
  test::StartFreshGame();
  GameState.VoiceCycle = 5;
  std::vector<int> voices;
  for (int i = 0; i < 7; ++i) {
    for (int row = 1; row <= 3; ++row) test::FillRow(row);
    // Emptied every round so that front() is this round's voice and not the first round's.
    ClearSoundRequests();
    CheckLines();
    voices.push_back(SoundRequests().front().Effect);
  }
  EXPECT_EQ(voices, (std::vector<int>{0, 6, 5, 4, 3, 2, 1}));
}

TEST(CheckLines, RemovedRowsFlyAwayAndTheRowsAboveSinkIntoPlace) {
  test::StartFreshGame();
  test::FillRow(1);
  test::Fill({{2, 3}, {3, 3}}, 5);
  CheckLines();
  // The bricks that moved down are drawn 0.49 higher...
  EXPECT_FLOAT_EQ(Cell(1, 3).Brick->DrawnY(), 1.49F);
  EXPECT_FLOAT_EQ(Cell(2, 3).Brick->DrawnY(), 2.49F);
  // ...and a copy of the removed row flies towards the back.
  const TFlyingRow& slot = GameState.FlyingRows[1];
  ASSERT_NE(slot[1], nullptr);
  EXPECT_EQ(slot[10]->TextureNumber, 8);
  EXPECT_FLOAT_EQ(slot[10]->DrawnX(), 10);

  // No game frame runs here to set the elapsed time, so the animation step is given by hand.
  GameState.FrameDelta = 16;
  int frames = 0;
  // Leaves the loop only on exact equality, so settling has to clamp to the row and not merely
  // come close. The frame limit keeps a failure from looping forever.
  while (std::fabs(Cell(1, 3).Brick->DrawnY() - 1) > 0 && frames < 100) {
    SettleBricks();
    // Both animations advance in the same loop, so frames also counts the flight from its start
    // and the second loop can carry on from there.
    MoveFlyingRows();
    ++frames;
  }
  EXPECT_EQ(Cell(1, 3).Brick->DrawnY(), 1.0F) << "settles exactly on its row";
  EXPECT_EQ(Cell(2, 3).Brick->DrawnY(), 2.0F);
  // 0.49 / 0.0019 is about 258 ms. Whole frames of 16 ms need 17 of them, 272 ms, hence the
  // tolerance of one frame.
  EXPECT_NEAR(frames * 16, 0.49 / 0.0019, 16);
  while (GameState.FlyingRows[1][1] != nullptr && frames < 200) {
    MoveFlyingRows();
    ++frames;
  }
  EXPECT_NEAR(frames * 16, 10 / 0.012, 16) << "a row flies for about 833 ms";
}

TEST(CheckLines, ARowThatFindsNoFreeSlotIsStillRemovedAndScored) {
  test::StartFreshGame();
  // Takes all eight slots. MoveFlyingRows is not called in this test, so none becomes free before
  // CheckLines runs.
  for (int slot = 1; slot <= 8; ++slot) LaunchRow(5);
  ASSERT_NE(GameState.FlyingRows[8][1], nullptr);
  test::FillRow(1);
  CheckLines();
  EXPECT_EQ(GameState.Score, 30);
  EXPECT_FALSE(CellFilled(1, 1));
}

TEST(RemoveRow, TheTopRowEndsEmptyEvenWithAHoleRowBelowIt) {
  test::StartFreshGame();
  // A stack that reaches row 20, with an entirely empty row 10 in between.
  for (int row = 1; row <= 20; ++row) {
    // The hole shifts by one column per row, which tells neighbouring rows apart: row 19 has it in
    // column 10 and row 20 in column 1. The empty row 10 would expose a shift that stops at the
    // first empty row.
    if (row != 10) test::FillRow(row, {static_cast<int>(row % 10) + 1});
  }
  test::FillRow(1);
  RemoveRow(1);
  EXPECT_FALSE(CellFilled(20, 1));
  for (int col = 1; col <= 10; ++col) EXPECT_FALSE(CellFilled(20, col)) << col;
  EXPECT_EQ(BottomRows(20).substr(0, 22),
            "..........\n"
            ".#########\n")
      << "row 19 holds what row 20 held";
}

TEST(CheckLevel, EachGameTypeRaisesTheLevelByItsOwnRule) {
  struct Case {
    int type, score, seconds;
    bool rises;
    float speed;
  };
  // Types come in pairs, just below the threshold and exactly on it. Types 1 and 4 go by score,
  // types 2 and 3 by time, and the 500 seconds and 5000 points show that the other measure is
  // ignored. The speed rises from 0.0019 to 1.5 times that, or to about 1.83 times for type 4.
  const Case cases[] = {
      {1, 999, 500, false, 0.0019F},  {1, 1000, 0, true, 0.00285F},
      {2, 5000, 119, false, 0.0019F}, {2, 0, 120, true, 0.00285F},
      {3, 0, 89, false, 0.0019F},     {3, 0, 90, true, 0.00285F},
      {4, 999, 0, false, 0.0019F},    {4, 1000, 0, true, 0.0034833333F},
  };
  for (const Case& c : cases) {
    test::StartFreshGame();
    GameState.GameType = c.type;
    GameState.Score = c.score;
    GameState.GameTimeSec = c.seconds;
    CheckLevel();
    const std::string label = "type " + std::to_string(c.type);
    EXPECT_EQ(GameState.Level, c.rises ? 2 : 1) << label;
    EXPECT_FLOAT_EQ(GameState.BaseFallSpeed, c.speed) << label;
    if (c.rises) {
      EXPECT_EQ(GameState.MessageText, "Level 2");
      EXPECT_FLOAT_EQ(GameState.MessageOffsetX, -2.7F);
      EXPECT_EQ(GameState.MessageSize, 7);
      EXPECT_EQ(SoundRequests(), (std::vector<TSoundRequest>{{sndWellDone, true}}));
    }
  }
}

TEST(CheckLevel, OneLevelPerFrameAndNoVoiceOverABrightMessage) {
  test::StartFreshGame();
  GameState.GameType = 2;
  // At 120 seconds a level, 360 seconds are enough for three rises, from level 1 to 4, but not for
  // a fourth. The last of the four frames therefore changes nothing.
  GameState.GameTimeSec = 360;
  std::vector<int> voices;
  for (int frame = 0; frame < 4; ++frame) {
    ClearSoundRequests();
    // Set before each call, so whatever the previous rise left in MessageAlpha cannot decide
    // whether the next voice plays.
    GameState.MessageAlpha = frame == 1 ? 100 : 0;
    CheckLevel();
    // -1 marks a frame without a sound request, whether the voice was held back or no level was
    // gained.
    voices.push_back(SoundRequests().empty() ? -1 : SoundRequests().front().Effect);
  }
  EXPECT_EQ(GameState.Level, 4);
  // By the level before the rise: 1 well done, (2 silenced by the message), 3 level done.
  EXPECT_EQ(voices, (std::vector<int>{sndWellDone, -1, sndLevelDone, -1}));
  EXPECT_EQ(GameState.MessageText, "Level 4");
}

// Plays whole seconds of an undisturbed game, one frame per second of clock time.
std::vector<TSoundRequest> PlaySeconds(test::TPlayer& player, int seconds) {
  ClearSoundRequests();
  for (int s = 0; s < seconds; ++s) {
    player.Frame(1000);
    GameState.CurFigure->Place(2, 1, 4, 20, 0, 1);  // keep the figure out of the way
  }
  // Returned by value, so the result outlives the clearing at the start of the next call.
  return SoundRequests();
}

TEST(GarbageRows, AdvancedWarnsAtFortyTwoToFortyFourAndPushesAtFortyFive) {
  test::TPlayer player(2);
  PlaySeconds(player, 41);
  // Counts down to the push: 45 - 41 = 4.
  EXPECT_EQ(GameState.SecondsToLineAdd, 4);
  EXPECT_TRUE(SoundRequests().empty());
  std::vector<std::vector<TSoundRequest>> perSecond;
  for (int s = 42; s <= 45; ++s) {
    // One second per call keeps the requests of seconds 42 to 45 apart.
    perSecond.push_back(PlaySeconds(player, 1));
    if (s == 42) {
      EXPECT_EQ(GameState.MessageText, "Warning...");
      EXPECT_FLOAT_EQ(GameState.MessageOffsetX, -2.8F);
      EXPECT_EQ(GameState.MessageSize, 6);
    }
  }
  const TSoundRequest warning{sndWarning, false};
  EXPECT_EQ(perSecond[0], std::vector<TSoundRequest>{warning});
  EXPECT_EQ(perSecond[1], std::vector<TSoundRequest>{warning});
  EXPECT_EQ(perSecond[2], std::vector<TSoundRequest>{warning});
  EXPECT_EQ(perSecond[3], (std::vector<TSoundRequest>{{sndLineAdd, true}}));
  EXPECT_EQ(GameState.LinesAdded, 1);
  int bricks = 0;
  for (int col = 1; col <= 10; ++col) {
    if (CellFilled(1, col)) {
      ++bricks;
      EXPECT_EQ(Cell(1, col).Brick->TextureNumber, 8);
    }
  }
  // Only the number of bricks is checked, not which columns they take.
  EXPECT_EQ(bricks, 5);
  PlaySeconds(player, 1);
  EXPECT_EQ(GameState.SecondsToLineAdd, 44) << "counting to the row at 90 s";
}

TEST(GarbageRows, ClassicAndSpecialCountButNeverPush) {
  for (int type : {1, 3}) {
    test::TPlayer player(type);
    const auto sounds = PlaySeconds(player, 50);
    EXPECT_EQ(GameState.LinesAdded, 0);
    // Without a push the countdown is not set for another row and runs on below zero: 45 - 50 =
    // -5.
    EXPECT_EQ(GameState.SecondsToLineAdd, -5);
    for (const TSoundRequest& r : sounds) EXPECT_NE(r.Effect, sndWarning);
    EXPECT_EQ(test::GlassPicture().find('#'), std::string::npos);
  }
}

TEST(GarbageRows, APushLosesTheTopRowWithoutEndingTheGame) {
  test::StartFreshGame();
  // Each row keeps one hole so that it is not a full line. Column 5 of row 20 starts filled, and
  // since row 19 is empty, the push must leave that cell empty. Picture 4 tells the old bottom row
  // from the new garbage, which uses 8.
  test::FillRow(20, {1});
  test::FillRow(1, {2}, 4);
  AddGarbageRow();
  EXPECT_FALSE(CellFilled(20, 5));
  EXPECT_TRUE(CellFilled(2, 1));
  EXPECT_EQ(Cell(2, 1).Brick->TextureNumber, 4);
  EXPECT_EQ(GameState.GameOver, 0);
}

}  // namespace
}  // namespace vz
