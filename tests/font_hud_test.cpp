// The bitmap font and the heads-up display, on the recording device with the shipped fonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "font/Font.h"
#include "game/GameState.h"
#include "menu/Menu.h"
#include "menu/MenuDraw.h"
#include "platform/Errors.h"
#include "platform/Picture.h"
#include "platform/RecordingDevice.h"
#include "render/Camera.h"
#include "render/Gpu.h"
#include "render/ModelLoader.h"
#include "scene/GameScene.h"
#include "scene/Hud.h"
#include "tests/TestWorld.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// One DrawFontText call as the device saw it.
struct TDrawnText {
  // Stays 0 when no recorded draw matched a glyph texture, as for an empty string; otherwise it is
  // the font of the last glyph matched.
  int Font = 0;
  std::string Glyphs;  // the characters drawn, in upper case, without blanks
  // The position of the first glyph only; GlyphX holds the x of each glyph, in step with Glyphs.
  float X = 0, Y = 0, Z = 0;
  float Size = 0;
  std::uint32_t Alpha = 0;
  std::vector<float> GlyphX;
};

// The cast is unchecked, so Gpu.Device must already hold a TRecordingDevice; the fixture and the
// bitmap test both install one before anything is drawn.
TRecordingDevice& Device() { return static_cast<TRecordingDevice&>(*Gpu.Device); }

// Inverts GlyphOf by trying the printable characters in code order. Capitals come before small
// letters, so a glyph shared by "A" and "a" reads back as "A".
char CharOfGlyph(int g) {
  for (int c = 32; c < 127; ++c) {
    if (GlyphOf(static_cast<char>(c)) == g) return static_cast<char>(c);
  }
  return '?';
}

// Splits the recorded draws into texts: a text starts where blending is turned on.
std::vector<TDrawnText> DrawnTexts() {
  std::vector<TDrawnText> texts;
  // Index into Draws(), which holds one record for each DrawPrimitive call. It must advance on
  // every such call, even one made before the first text, or later calls would be paired with the
  // wrong record.
  std::size_t draw = 0;
  for (const TDeviceCall& call : Device().Calls()) {
    if (call.Kind == TCallKind::SetRenderState &&
        call.Code == static_cast<std::uint32_t>(TRenderState::AlphaBlendEnable) &&
        call.Value == 1) {
      // The entry is made before any glyph is seen, so an empty string still counts as a text,
      // with empty Glyphs.
      texts.emplace_back();
    }
    if (call.Kind != TCallKind::DrawPrimitive) continue;
    const TDrawRecord& d = Device().Draws()[draw++];
    if (texts.empty()) continue;
    TDrawnText& t = texts.back();
    // A glyph is recognised by the identity of its texture. A draw with another texture, such as a
    // panel, matches nothing and adds no character.
    for (int f = 1; f <= kFontCount; ++f) {
      for (int g = 1; g <= kGlyphCount; ++g) {
        if (Font.FontTextures[f][g].get() != d.Texture) continue;
        if (t.Glyphs.empty()) {
          t.X = d.State.World._41;
          t.Y = d.State.World._42;
          t.Z = d.State.World._43;
          // Undoes the scaling of the glyph quad, whose x scale is size * width / 300. An "M" 45
          // columns wide drawn at size 10 has scale 1.5, and 1.5 * 300 / 45 gives 10 again.
          t.Size = d.State.World._11 * 300 / static_cast<float>(GlyphWidth(g));
          // The record keeps vertices as raw bytes, so the first one is copied into a typed
          // variable; the top byte of its colour is the opacity.
          TTexVertex v;
          std::memcpy(&v, d.Vertices.data(), sizeof v);
          t.Alpha = v.Diffuse >> 24;
        }
        t.Font = f;
        t.Glyphs += CharOfGlyph(g);
        t.GlyphX.push_back(d.State.World._41);
      }
    }
  }
  return texts;
}

// Brings an expected text into the form of TDrawnText::Glyphs, so the two can be compared: "Next
// Score: 100" becomes "NEXTSCORE:100". Characters whose glyph number is not positive drop out.
std::string Letters(const std::string& text) {
  std::string out;
  for (char c : text) {
    const int g = GlyphOf(c);
    if (g > 0) out += CharOfGlyph(g);
  }
  return out;
}

// Loads the shipped fonts once for a whole suite on a recording device. Tests share that device
// and the global Font, so a test that reloads fonts must leave usable ones behind. HudTest
// inherits the suite set-up and runs it again for itself.
class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gpu = TGpu{};
    // The device and the texture format must be in place before LoadFonts, which makes the glyph
    // textures from them.
    Gpu.Device = std::make_unique<TRecordingDevice>();
    Gpu.TextureFormat = FormatA8R8G8B8;
    const fs::path old = fs::current_path();
    // The fonts are found by a path relative to the working directory, so it is switched for the
    // load and then put back.
    fs::current_path(VZ_GAME_DIR);
    InitGlyphQuad();
    LoadFonts();
    fs::current_path(old);
  }
  static void TearDownTestSuite() {
    // The glyph textures are released while the device still exists; resetting Gpu destroys it.
    FreeFonts();
    Gpu = TGpu{};
  }
  void SetUp() override { Device().ClearRecord(); }
};

// The start-up's fonts, whole plain bitmaps all four, are cut into glyphs when text is first
// drawn, and then draw with the same glyphs as fonts loaded at once.
TEST_F(FontTest, FontsWholeAtTheStartAreCutWhenTextIsFirstDrawn) {
  const TTexture* loadedAtOnce = Font.FontTextures[2][GlyphOf('Q')].get();
  ASSERT_NE(loadedAtOnce, nullptr);
  // The width is copied now because LoadFontsWhenDrawn empties the slot, after which loadedAtOnce
  // must not be used.
  const int width = loadedAtOnce->Width();
  const fs::path old = fs::current_path();
  fs::current_path(VZ_GAME_DIR);
  LoadFontsWhenDrawn();
  EXPECT_EQ(Font.FontTextures[2][GlyphOf('Q')], nullptr) << "cut at the start";
  DrawFontText(2, 10, "Q", 0, 0, 0, 240);
  fs::current_path(old);
  const auto texts = DrawnTexts();
  ASSERT_EQ(texts.size(), 1U);
  EXPECT_EQ(texts[0].Glyphs, "Q");
  ASSERT_NE(Font.FontTextures[2][GlyphOf('Q')], nullptr);
  EXPECT_EQ(Font.FontTextures[2][GlyphOf('Q')]->Width(), width);
}

TEST_F(FontTest, GlyphsMapAndThePenAdvancesByTheirWidths) {
  DrawFontText(1, 10, "abc", 0, 0, 0, 240);
  DrawFontText(1, 10, "ABC", 0, 0, 0, 240);
  DrawFontText(1, 10, "A B", 2, 1, 0, 240);
  DrawFontText(1, 10, "A#B", 2, 1, 0, 240);
  DrawFontText(1, 10, "AB", 2, 1, 0, 240);
  DrawFontText(2, 10, "", 0, 0, 0, 240);
  const auto texts = DrawnTexts();
  ASSERT_EQ(texts.size(), 6U);
  EXPECT_EQ(texts[0].Glyphs, "ABC");
  EXPECT_EQ(texts[0].GlyphX, texts[1].GlyphX) << "lower case draws as upper case";
  // The pen advance of "A" at size 10. A space draws nothing and has no entry in GlyphX, so index
  // 1 is the "B", which stands at 2 + a + 0.7, since 10 * 21 / 300 is 0.7.
  const float a = 10.0F * GlyphWidth(GlyphOf('A')) / 300;
  EXPECT_FLOAT_EQ(texts[2].GlyphX[1], 2 + a + 10.0F * 21 / 300) << "a space advances 21 columns";
  EXPECT_EQ(texts[3].GlyphX, texts[4].GlyphX)
      << "a sign without a glyph is skipped and does not move the pen";
  EXPECT_TRUE(texts[5].Glyphs.empty());
  // Drawing text has to hand the pipeline back with blending off, lighting on and the texture
  // modulated, or whatever is drawn next would inherit the text's states.
  EXPECT_EQ(Device().State().Pipeline().Get(TRenderState::AlphaBlendEnable), 0U);
  EXPECT_EQ(Device().State().Pipeline().Get(TRenderState::Lighting), 1U);
  EXPECT_EQ(Device().State().Pipeline().Get(TTextureStageState::AlphaOp), TopModulate);
}

TEST_F(FontTest, SizesAndTextureWidthsFollowTheCells) {
  DrawFontText(1, 10, "M", 0, 0, 0, 240);
  const TDrawRecord& m = Device().Draws()[0];
  EXPECT_FLOAT_EQ(m.State.World._11, 1.5F);
  EXPECT_NEAR(m.State.World._22, 64 * 10.0 / 300, 1e-5);
  struct Case {
    char ch;
    int texels;
  };
  // Glyph columns are widened to a power-of-two texture: the 45 columns of "M" take 64 texels,
  // while narrow signs make do with 8 or 16.
  for (const Case c : {Case{'|', 8}, Case{'.', 16}, Case{'1', 32}, Case{'M', 64}, Case{'W', 64}}) {
    EXPECT_EQ(Font.FontTextures[1][GlyphOf(c.ch)]->Width(), c.texels) << c.ch;
  }
  for (int g = 1; g <= kGlyphCount; ++g) EXPECT_LE(GlyphTextureWidth(g), 64);
  EXPECT_EQ(GlyphOf('%'), kGlyphSkipped);
  EXPECT_EQ(GlyphOf('\x1b'), kGlyphSkipped);
  EXPECT_EQ(GlyphOf('.'), 52);
  EXPECT_EQ(GlyphOf(':'), 37);
  // Fonts are numbered from 1, and 5 is past the last one.
  EXPECT_THROW(DrawFontText(5, 10, "A", 0, 0, 0, 240), RangeError);
}

// A font bitmap made for the test: one glyph cell (the "0") painted, the rest white.
TEST(FontBitmap, TheKeyIsAt253AndTheGlyphStandsUpright) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // directory.
  const fs::path dir = fs::temp_directory_path() / ("vz_font_" + std::to_string(::getpid()));
  fs::create_directories(dir / "data" / "fonts");
  TPicture picture;
  picture.Width = 2048;
  picture.Height = 64;
  picture.Rgb.assign(2048 * 64 * 3, 255);
  // Rows are stored top first with three bytes a pixel, so (4, 63) starts at byte (63 * 2048 + 4)
  // * 3 = 387084. The stride is fixed at 2048 and holds only until the picture is narrowed below.
  auto paint = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* p = &picture.Rgb[static_cast<std::size_t>((y * 2048 + x) * 3)];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  };
  paint(4, 0, 253, 253, 253);  // top-left of glyph 1: still background
  // One channel below 253 is enough to make a pixel ink, even with the other two at full white.
  paint(5, 0, 252, 255, 255);  // ink
  paint(4, 63, 10, 20, 30);    // bottom-left: ink
  for (int f = 1; f <= 4; ++f)
    SaveBmp((dir / "data" / "fonts" / ("font" + std::to_string(f) + ".bmp")).string(), picture);
  Gpu = TGpu{};
  Gpu.Device = std::make_unique<TRecordingDevice>();
  // The background key must come out the same in both formats, and the 16-bit one goes last
  // because the raw texel check after the loop reads its layout.
  for (TFormat format : {FormatA8R8G8B8, FormatA4R4G4B4}) {
    Gpu.TextureFormat = format;
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    LoadFonts();
    fs::current_path(old);
    // Each texel covers 41/64 of a column, so texel 1 falls at 0.64, still column 0, and texel 2
    // at 1.28, which is column 1.
    const TTexture& zero = *Font.FontTextures[1][1];  // 41 columns widened to 64 texels
    EXPECT_EQ(zero.TexelColor(0, 63) >> 24, 0U) << "253, 253, 253 is background";
    EXPECT_EQ(zero.TexelColor(0, 0) >> 24, 0xFFU) << "the bitmap's bottom row is texel row 0";
    EXPECT_EQ(zero.TexelColor(1, 63) & 0xFF000000U, 0U) << "texel 1 still shows column 0";
    EXPECT_EQ(zero.TexelColor(2, 63) >> 24, 0xFFU) << "column 1, widened, is ink";
  }
  // Each channel keeps its upper four bits: 10, 20 and 30 become 0, 1 and 1, which with full alpha
  // gives 0xF011.
  EXPECT_EQ(Font.FontTextures[1][1]->Texel(0, 0), 0xF000U | 0U << 8 | 1U << 4 | 1U);
  FreeFonts();

  // Only font1 is replaced. Its pixels no longer line up with the new width, which does not matter
  // because the load is refused for the width.
  picture.Width = 1000;
  picture.Rgb.resize(1000 * 64 * 3);
  SaveBmp((dir / "data" / "fonts" / "font1.bmp").string(), picture);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  EXPECT_THROW(LoadFonts(), InOutError) << "a bitmap narrower than the glyph layout is refused";
  // The working directory is left before remove_all deletes it.
  fs::current_path(old);
  Gpu = TGpu{};
  fs::remove_all(dir);
}

// Minutes are not carried into hours: 3700 seconds are 61 * 60 + 40, and 6000 seconds need three
// digits.
TEST(GameTime, MinutesAndSecondsHaveAtLeastTwoDigits) {
  const std::pair<int, const char*> cases[] = {{0, "00:00"},   {59, "00:59"},   {60, "01:00"},
                                               {307, "05:07"}, {3700, "61:40"}, {6000, "100:00"}};
  for (auto [seconds, text] : cases) EXPECT_EQ(FormatGameTime(seconds), text);
}

class HudTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    test::StartFreshGame();
    // Row n of each table gets 1100 - 100n points, from 1000 down to 100 in the tenth row; the
    // expected next and best scores below come from this.
    for (auto& table : HighScores) {
      int points = 1000;
      for (THighScoreEntry& e : table) {
        e = {"X", points};
        points -= 100;
      }
    }
  }
  // Draws the HUD afresh on an empty record, so each call reflects the GameState of that moment.
  std::vector<std::string> HudLines() {
    Device().ClearRecord();
    DrawHudTexts();
    DrawHudScore();
    std::vector<std::string> lines;
    for (const TDrawnText& t : DrawnTexts()) lines.push_back(t.Glyphs);
    return lines;
  }
  // Compares whole lines, not parts of them, so "Next Score: 100" is not satisfied by a line
  // reading "Next Score: 1000".
  bool Shows(const std::string& text) {
    const auto lines = HudLines();
    return std::find(lines.begin(), lines.end(), Letters(text)) != lines.end();
  }
};

TEST_F(HudTest, TheRowsThatDependOnThePositionAndTheGameType) {
  struct Case {
    int type, position, score;
    std::vector<std::string> shown, hidden;
  };
  // The next score is the row just above the position: position 11 aims at row 10 with 100,
  // position 10 at row 9 with 200, position 2 at row 1 with 1000. At position 1 there is no next
  // score, and the player's own 1234 becomes the best.
  const std::vector<Case> cases = {
      {1,
       11,
       5,
       {"Position: None", "Next Score: 100", "Best Score: 1000"},
       {"Time left: 0", "You are the best! "}},
      {2,
       10,
       150,
       {"Position: 10", "Next Score: 200", "Time left: 45", "Lines Added: 0"},
       {"Position: None"}},
      {4, 2, 950, {"Next Score: 1000", "Best Score: 1000", "Crazy"}, {"You are the best! "}},
      {3,
       1,
       1234,
       {"You are the best! ", "Best Score: 1234", "Special"},
       {"Next Score: 1000", "Time left: 45"}},
  };
  for (const Case& c : cases) {
    GameState.GameType = c.type;
    GameState.TablePosition = c.position;
    GameState.Score = c.score;
    GameState.SecondsToLineAdd = 45;
    for (const std::string& text : c.shown)
      EXPECT_TRUE(Shows(text)) << "type " << c.type << ": " << text;
    for (const std::string& text : c.hidden)
      EXPECT_FALSE(Shows(text)) << "type " << c.type << ": " << text;
  }
}

TEST_F(HudTest, AReplayOfTheBestGameComparesItWithTheRestOfTheTable) {
  // With row 1 left out as the game being replayed, 900 leads the table, so it is both the best
  // score and the next one for a game at 850.
  ReplayedRank = 1;
  GameState.GameType = 1;
  GameState.TablePosition = 2;
  GameState.Score = 850;
  EXPECT_TRUE(Shows("Next Score: 900"));
  EXPECT_TRUE(Shows("Best Score: 900"));
  // ReplayedRank is a global, so it is put back for the tests that compare with the whole table.
  ReplayedRank = 0;
}

TEST_F(HudTest, ColumnsArePlacedBesideTheGlassAtFullOpacity) {
  GameState.GameType = 2;
  GameState.TablePosition = 11;
  DrawHudTexts();
  const auto texts = DrawnTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].Glyphs, "NEXT:");
  EXPECT_EQ(texts[0].Font, 1);
  EXPECT_FLOAT_EQ(texts[0].X, GlassCentreX - 13.3F);
  EXPECT_FLOAT_EQ(texts[0].Y, GlassCentreY + 7.8F);
  EXPECT_NEAR(texts[0].Size, 5, 1e-4);
  for (const TDrawnText& t : texts) {
    EXPECT_EQ(t.Alpha, 240U) << t.Glyphs;
    EXPECT_EQ(t.Z, 0) << t.Glyphs;
  }
}

// The world x where a drawn text's last glyph ends.
float RightEnd(const TDrawnText& t) {
  // GlyphX holds left edges, so the last glyph's own width is added. The text must have at least
  // one glyph, since back() needs an element.
  return t.GlyphX.back() + t.Size * static_cast<float>(GlyphWidth(GlyphOf(t.Glyphs.back()))) / 300;
}

// A table of six- and seven-digit scores: every line of the HUD ends inside its column (the left
// one before the glass frame, the right one inside the picture), and the high-score page's points
// inside its panel. Only the lines that carry such a score are drawn smaller.
TEST_F(HudTest, ScoresOfUpToSevenDigitsStayInsideThePicture) {
  // Taken at depth 0, the plane in which the HUD columns stand.
  const float pictureRight = GlassCentreX + VisibleHalfWidth(0);
  for (const int points : {888888, 8888888}) {
    for (auto& table : HighScores)
      for (THighScoreEntry& e : table) e = {"Anonymous", points};
    const std::string digits = std::to_string(points);
    GameState.GameType = 2;
    // Outside the table, just below the top and at the top: each makes the HUD show a different
    // set of score lines.
    for (const int position : {11, 2, 1}) {
      GameState.TablePosition = position;
      GameState.Score = GameState.ShownScore = points;
      Device().ClearRecord();
      DrawHudTexts();
      DrawHudScore();
      for (const TDrawnText& t : DrawnTexts()) {
        SCOPED_TRACE(t.Glyphs + " at position " + std::to_string(position));
        const bool left = t.X < GlassCentreX;
        EXPECT_LE(RightEnd(t), left ? GlassCentreX - 5.5F : pictureRight);
        // The designed sizes are whole numbers, so a fractional size reveals a line that was
        // shrunk. Lines without the long score must not be.
        if (t.Glyphs.find(digits) == std::string::npos) {
          EXPECT_NEAR(t.Size, std::round(t.Size), 1e-4) << "a line that fits keeps its size";
        }
      }
    }
    ASSERT_EQ(InitPanelQuad(), kResultOk);
    Device().ClearRecord();
    DrawHighScorePage(1);
    int values = 0;
    for (const TDrawnText& t : DrawnTexts()) {
      if (t.Glyphs != digits) continue;
      ++values;
      EXPECT_LE(RightEnd(t), GlassCentreX + kPanelHalfWidth) << t.Glyphs;
      EXPECT_GT(t.Size, 4) << "drawn smaller, not tiny";
    }
    // Makes sure that all ten rows were really measured; without the count, a page showing no
    // matching points would pass.
    EXPECT_EQ(values, 10);
  }
}

// The high-score page says that the arrows switch tables and the digits watch replays; while a
// name is typed it asks only for the name.
TEST_F(HudTest, TheHighScorePageSaysWhatItsKeysDo) {
  ASSERT_EQ(InitPanelQuad(), kResultOk);
  for (const int typing : {0, 1}) {
    MenuState.NameEntryActive = typing;
    Device().ClearRecord();
    DrawHighScorePage(1);
    std::string shown;
    // The bar closes each line, so a search text ending in it matches only at the end of a line.
    // Blanks are gone, as Glyphs leaves them out.
    for (const TDrawnText& t : DrawnTexts()) shown += t.Glyphs + "|";
    EXPECT_EQ(shown.find("<>OTHERTABLES|") != std::string::npos, typing == 0) << shown;
    EXPECT_EQ(shown.find("1-9,0WATCHAREPLAY|") != std::string::npos, typing == 0) << shown;
    EXPECT_EQ(shown.find("ENTERYOURNAME|") != std::string::npos, typing == 1) << shown;
  }
  MenuState.NameEntryActive = 0;
}

// The front pillars' inner faces stand 4.7 units either side of the glass centre, as seen at the
// message's depth: every message the game posts is drawn between them, where it was designed to
// stand when it fits, centred and smaller when it does not.
TEST_F(HudTest, EveryMessageFitsBetweenTheFrontPillars) {
  struct Case {
    const char* text;
    float offset;
    int size;
    bool fits;
  };
  GameState.MessageAlpha = 255;
  // Without a bonus the message is a single text, which the size check below relies on.
  GameState.MessageBonus = 0;
  for (const Case c :
       {Case{"Three Lines Cleared!", -4.9F, 5, false}, Case{"Four Lines Cleared!", -4.8F, 5, false},
        Case{"Level 10", -2.7F, 7, true}, Case{"Warning...", -2.8F, 6, true}}) {
    GameState.MessageText = c.text;
    GameState.MessageOffsetX = c.offset;
    GameState.MessageSize = c.size;
    Device().ClearRecord();
    DrawMessage();
    const auto texts = DrawnTexts();
    ASSERT_EQ(texts.size(), 1U) << c.text;
    const float left = texts[0].X - GlassCentreX;
    const float right = left + TextWidth(c.text, texts[0].Size);
    EXPECT_GE(left, -4.7F) << c.text;
    EXPECT_LE(right, 4.7F) << c.text;
    if (c.fits) {
      EXPECT_FLOAT_EQ(left, c.offset) << c.text;
      EXPECT_FLOAT_EQ(texts[0].Size, static_cast<float>(c.size)) << c.text;
    } else {
      // Both edges are measured from the glass centre, so a centred message has left = -right and
      // a sum of zero.
      EXPECT_NEAR(left + right, 0, 0.01F) << c.text;
    }
  }
}

TEST_F(HudTest, TheMessageShowsAboveTenWithItsBonusAndRoundedOpacity) {
  struct Case {
    float alpha;
    int drawn;  // -1: nothing
  };
  GameState.MessageText = "Four Lines Cleared!";
  GameState.MessageSize = 5;
  GameState.MessageOffsetX = -4.8F;
  GameState.MessageBonus = 500;
  // An opacity of exactly 10 hides the message. The halves tell the rounding apart: 10.5 gives 10
  // and 11.5 gives 12, so a half goes to the even neighbour, where cutting off would give 11 for
  // the second and rounding up 11 for the first.
  for (const Case c : {Case{10.0F, -1}, Case{10.5F, 10}, Case{11.5F, 12}, Case{255, 255}}) {
    GameState.MessageAlpha = c.alpha;
    Device().ClearRecord();
    DrawMessage();
    const auto texts = DrawnTexts();
    if (c.drawn < 0) {
      EXPECT_TRUE(texts.empty()) << c.alpha;
      continue;
    }
    ASSERT_EQ(texts.size(), 2U) << c.alpha;
    EXPECT_EQ(texts[0].Glyphs, Letters("Four Lines Cleared!"));
    EXPECT_EQ(texts[0].Alpha, static_cast<std::uint32_t>(c.drawn)) << c.alpha;
    EXPECT_FLOAT_EQ(texts[0].Z, -1.5F);
    EXPECT_EQ(texts[1].Glyphs, "BONUS500");
    EXPECT_EQ(texts[1].Alpha, static_cast<std::uint32_t>(c.drawn));
  }
  // A bonus of zero drops the second line, leaving the message alone.
  GameState.MessageBonus = 0;
  GameState.MessageAlpha = 200;
  Device().ClearRecord();
  DrawMessage();
  EXPECT_EQ(DrawnTexts().size(), 1U);
}

}  // namespace
}  // namespace vz
