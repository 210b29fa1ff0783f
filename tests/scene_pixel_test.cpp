// The game scene drawn for real (OpenGL on Mesa's software renderer, headless) with the shipped
// content, while a test plays: the pictures are kept in the build folder for review.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "common/KeySnapshot.h"
#include "game/GameState.h"
#include "game/Message.h"
#include "platform/Keyboard.h"
#include "render/Gpu.h"
#include "scene/GameScene.h"
#include "tests/SceneFixture.h"
#include "tests/TestWorld.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

class SceneOnScreen : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(scene_.Error(), ""); }
  TImage Shoot(const std::string& name) {
    // A frame without a name is drawn but not kept.
    if (name.empty()) return scene_.Shoot();
    return scene_.Shoot((fs::path(VZ_BUILD_DIR) / ("scene-" + name + ".png")).string());
  }
  test::TSceneFixture scene_{VZ_GAME_DIR};
};

// Holds the drop key down until a row is cleared (at most 100 frames).
void DropUntilARowGoes(test::TPlayer& player) {
  player.Press(SC_SPACE);
  for (int frames = 0; GameState.Lines == 0 && frames < 100; ++frames) player.Frame();
  player.Release(SC_SPACE);
}

int Brightness(TColor c) { return static_cast<int>(ColorRed(c) + ColorGreen(c) + ColorBlue(c)); }

TEST_F(SceneOnScreen, AnAdvancedGameShowsItsBricksFrameSparksAndAFlyingRow) {
  test::TPlayer player(2, 1);
  // A stack to land on: a nearly full bottom row, garbage and bricks of every colour above it.
  test::FillRow(1, {4, 5, 6, 7}, 3);
  for (int col = 1; col <= 10; ++col) {
    if (col < 4 || col > 7) test::Fill({{2, col}}, col % 8 + 1);
  }
  test::Fill({{3, 1}, {3, 2}, {3, 9}, {3, 10}}, 8);
  test::PutFigure(1, 1, 4, 20);  // the bar, lying flat: it fills the gap in row 1
  GameState.CurFigure->Scale = 1;
  player.Frame();
  const TImage falling = Shoot("falling");

  DropUntilARowGoes(player);
  ASSERT_EQ(GameState.Lines, 1) << "the bar completed the bottom row";
  player.Frames(4);
  const TImage cleared = Shoot("cleared");
  ASSERT_NE(GameState.FlyingRows[1][1], nullptr);
  ASSERT_NE(GameState.Sparks, nullptr);

  // The background fills the view (no clear colour anywhere near the corners), the frame glows
  // brighter than the background beside it, and the stack shows where it lies.
  for (const TImage* image : {&falling, &cleared}) {
    EXPECT_NE(image->Pixel(5, 5), 0xFF0555A5U);
    EXPECT_NE(image->Pixel(698, 522), 0xFF0555A5U);
  }
  // The blue brick of column 3, the darkest tint, has dropped into the bottom row.
  EXPECT_GT(Brightness(cleared.Pixel(289, 500)), Brightness(falling.Pixel(60, 500)))
      << "the landed bricks at the bottom of the glass stand out from the background";
}

// Each background is a large picture: a game loads its own when first drawn and lets the others
// go, and a type played again loads its picture again.
TEST_F(SceneOnScreen, OnlyTheBackgroundOfTheGameTypeInPlayIsKept) {
  for (int type : {2, 3, 2}) {
    test::TPlayer player(type, 1);
    player.Frame();
    const TImage frame = Shoot("");
    for (int t = 1; t <= 4; ++t) {
      EXPECT_EQ(Scene.GameBackgrounds[t] != nullptr, t == type) << "playing " << type << ": " << t;
    }
    EXPECT_NE(frame.Pixel(5, 5), 0xFF0555A5U) << "the background fills the view";
  }
}

TEST_F(SceneOnScreen, APausedGameShowsItsBanner) {
  test::TPlayer player(3, 2);
  player.Frame();
  const TImage running = Shoot("running");
  GameState.Paused = 1;
  const TImage paused = Shoot("paused");
  EXPECT_NE(paused.Pixel(352, 264), running.Pixel(352, 264))
      << "the banner covers the glass centre";
}

// The banners are wider than the glass: they stand in front of its frame, whose front pillars
// would otherwise cut through them.
TEST_F(SceneOnScreen, TheBannersStandInFrontOfTheGlass) {
  test::TPlayer player(1, 2);
  player.Frame();
  const TImage running = Shoot("");
  // The bright columns of the banners' middle row without a banner: the pillars (and a star or
  // two inside the glass, which the banner covers as well).
  constexpr int kRow = 265;
  std::vector<int> bright;
  for (int x = 170; x < 535; ++x) {
    if (ColorBlue(running.Pixel(x, kRow)) > 150) bright.push_back(x);
  }
  ASSERT_GE(bright.size(), 4U);
  // Rocking, a banner's far end passes the pillars' depth: seen at both ends of its swing.
  for (flag* state : {&GameState.GameOver, &GameState.Paused, &GameState.AbortAsked}) {
    *state = 1;
    for (const float angle : {-0.05F, 0.05F}) {
      Scene.SwingAngle = angle;
      const TImage shown = Shoot("");
      for (const int x : bright) EXPECT_NE(shown.Pixel(x, kRow), running.Pixel(x, kRow)) << x;
    }
    *state = 0;
  }
}

TEST_F(SceneOnScreen, TheFirstFrameOfTheFadeDarkensEverythingAlike) {
  test::TPlayer player(1, 3);
  player.Frame();
  GameState.GameOver = 1;
  PostMessage("Great", -2.0F, 5, 20);
  GameState.FrameDelta = 0;  // the banner holds still between the two pictures
  Scene.SwingAngle = 0;
  const TImage over = Shoot("over");
  // The first step of the fade: alpha 12 of 255 over the whole picture.
  GameState.InputLocked = 1;
  GameState.FadeAlpha = 12;
  const TImage fading = Shoot("fade-first-frame");
  int worst = 0, worstX = 0, worstY = 0;
  for (int y = 0; y < over.Height; ++y) {
    for (int x = 0; x < over.Width; ++x) {
      const TColor a = over.Pixel(x, y), b = fading.Pixel(x, y);
      for (int shift : {0, 8, 16}) {
        const double expected = ((a >> shift) & 0xFFU) * (255.0 - 12.0) / 255.0;
        const int off = static_cast<int>(std::lround(std::fabs(((b >> shift) & 0xFFU) - expected)));
        if (off > worst) std::tie(worst, worstX, worstY) = std::tuple(off, x, y);
      }
    }
  }
  EXPECT_LE(worst, 2) << "at (" << worstX << ", " << worstY << "): the banner and the message fade "
                      << "with the rest, not hidden behind the fade";
}

// The layer (background, glass frame, bricks at rest) is drawn on a frame of a new glass and copied
// back on the next: the two frames must be the same pixels, whatever moves on top of it.
TEST_F(SceneOnScreen, AFrameOnTheKeptLayerIsTheFrameDrawnInFull) {
  struct Case {
    const char* name;
    void (*set)();
  };
  const Case cases[] = {{"figure-at-left-wall", [] { test::PutFigure(1, 1, 1, 12); }},
                        {"figure-at-right-wall", [] { test::PutFigure(1, 1, 7, 12); }},
                        {"brick-flipping",
                         [] {
                           GameState.FlipActive = 1;
                           GameState.FlipRow = 3;
                           GameState.FlipCol = 10;
                           Cell(3, 10).Brick->World = MatrixTranslation(0, -0.5F, 0) *
                                                      MatrixRotationX(0.6F) *
                                                      MatrixTranslation(10, 3.5F, 0);
                         }},
                        {"game-over", [] { GameState.GameOver = 1; }},
                        {"paused-with-message",
                         [] {
                           GameState.Paused = 1;
                           PostMessage("Great", -2.0F, 5, 20);
                         }},
                        {"fading", [] {
                           GameState.InputLocked = 1;
                           GameState.FadeAlpha = 120;
                         }}};
  int texture = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TPlayer player(2, 5);
    for (int row = 1; row <= 9; ++row) test::FillRow(row, {row % 10 + 1}, row % 7 + 1);
    // A brick of its own colour in each case, so that its first frame cannot be the last case's
    // layer.
    test::Fill({{1, 1}}, texture++);
    player.Frame();
    c.set();
    GameState.FrameDelta = 0;  // the banner holds still between the pictures
    // A frame begins with the states the last one left, which the layer's draws see: after a
    // change of scene the layer may be drawn twice before it is kept.
    TImage drawn, kept = Shoot(std::string("layer-drawn-") + c.name);
    int frames = 1;
    for (std::uint64_t restored = 0; restored == 0 && frames < 4; ++frames) {
      drawn = kept;
      const std::uint64_t before = Gpu.Device->Counters().LayersRestored;
      kept = Shoot(std::string("layer-kept-") + c.name);
      restored = Gpu.Device->Counters().LayersRestored - before;
    }
    ASSERT_LT(frames, 4) << "the layer was not kept";
    ASSERT_EQ(drawn.Rgba.size(), kept.Rgba.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < drawn.Rgba.size(); i += 4) {
      if (std::memcmp(&drawn.Rgba[i], &kept.Rgba[i], 4) != 0) ++differ;
    }
    EXPECT_EQ(differ, 0U) << "pixels differ between the frame drawn and the one on the kept layer";
  }
}

// Flying rows and sparks pass over the kept layer; a landing changes it, and it is drawn again.
TEST_F(SceneOnScreen, TheLayerIsDrawnAgainWhenTheStackChanges) {
  test::TPlayer player(2, 1);
  test::FillRow(1, {4, 5, 6, 7}, 3);
  test::PutFigure(1, 1, 4, 20);
  GameState.CurFigure->Scale = 1;
  player.Frame();
  Shoot("");
  Shoot("");
  const std::uint64_t falling = Gpu.Device->Counters().LayersRestored;
  Shoot("");
  EXPECT_EQ(Gpu.Device->Counters().LayersRestored, falling + 1);

  DropUntilARowGoes(player);
  ASSERT_EQ(GameState.Lines, 1);
  player.Frames(2);
  ASSERT_NE(GameState.FlyingRows[1][1], nullptr);
  ASSERT_NE(GameState.Sparks, nullptr);
  const std::uint64_t landed = Gpu.Device->Counters().LayersRestored;
  const TImage drawn = Shoot("flying-drawn");
  EXPECT_EQ(Gpu.Device->Counters().LayersRestored, landed) << "the stack changed";
  const TImage kept = Shoot("flying-kept");
  EXPECT_EQ(Gpu.Device->Counters().LayersRestored, landed + 1);
  EXPECT_TRUE(drawn.Rgba == kept.Rgba) << "the flying row and the sparks look the same on both";
}

}  // namespace
}  // namespace vz
