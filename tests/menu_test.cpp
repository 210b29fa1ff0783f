// The menu: key handling, pages and their actions, the label animation, the high-score file and
// the name entry. Driven through the keyboard snapshot and the virtual clock, drawn on the
// recording device.
#include "menu/Menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio/Music.h"
#include "audio/Sound.h"
#include "common/KeySnapshot.h"
#include "game/GameState.h"
#include "menu/MenuDraw.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/RecordingDevice.h"
#include "render/Display.h"
#include "render/Gpu.h"
#include "scene/GameScene.h"
#include "tests/TestWorld.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// The menu as the idle loop runs it: key poll unless the keys are locked, the menu frame, and
// the menu drawn (the labels' animation is part of drawing).
class MenuPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    test::StartFreshGame();
    GameState.MenuMode = 1;
    GameState.SideRepeatInterval = 340;
    MenuState = TMenuState{};
    MenuGraphics = TMenuGraphics{};
    SoundEffects.Volume = 5;
    Music.Volume = 5;
    Gpu = TGpu{};
    Gpu.Device = std::make_unique<TRecordingDevice>();
    Gpu.Device->CreateVertexBuffer(64, kFvfColored, &Gpu.FadeQuad);
    InitPictureQuad();
    InitPanelQuad();
    CreateMenuBrick();
    SetKeyboardSource(&keyboard_);
    CreateKeyboard();
    InitKeyboard();
    AcquireKeyboard(true);
    KeySnapshot.Ready = true;
    closed_ = false;
  }
  void TearDown() override {
    ReleaseKeyboard();
    SetKeyboardSource(nullptr);
    KeySnapshot = TKeySnapshot{};
    FreeMenu();
    Gpu = TGpu{};
  }
  void Frame(std::uint32_t ms = 16) {
    AdvanceClockBy(ms);
    if (GameState.InputLocked == 0) PollMenuKeys();
    if (MenuFrame() == TMenuFrameResult::ExitChosen) closed_ = true;
    if (GameState.MenuMode != 0) DrawMenu();
  }
  void Frames(int n, std::uint32_t ms = 16) {
    for (int i = 0; i < n; ++i) Frame(ms);
  }
  void Tap(int key, int framesAfter = 8) {
    keyboard_.SetKey(key, true);
    Frame();
    keyboard_.SetKey(key, false);
    Frames(framesAfter);
  }
  void Hold(int key) { keyboard_.SetKey(key, true); }
  void Release(int key) { keyboard_.SetKey(key, false); }

  TEventKeyboard keyboard_;
  bool closed_ = false;
};

TEST_F(MenuPlayer, TheSelectionWrapsAroundThePage) {
  Tap(SC_UP);
  EXPECT_EQ(MenuState.MenuItem, 5);
  Tap(SC_DOWN);
  EXPECT_EQ(MenuState.MenuItem, 1);
  EXPECT_EQ(SoundRequests().back(), (TSoundRequest{sndMenuMove, true}));
}

TEST_F(MenuPlayer, HeldArrowsStepOnceThenRepeatAfterTheirDelays) {
  struct Case {
    int key, delayFrames;
  };
  for (const Case c : {Case{SC_UP, 38}, Case{SC_DOWN, 63}}) {  // 600 ms and 1000 ms of 16 ms frames
    MenuState = TMenuState{};
    Frame();
    Hold(c.key);
    std::vector<int> steps;
    int item = MenuState.MenuItem;
    for (int frame = 1; frame <= c.delayFrames + 20; ++frame) {
      Frame();
      if (MenuState.MenuItem != item) steps.push_back(frame);
      item = MenuState.MenuItem;
    }
    Release(c.key);
    Frames(3);
    ASSERT_GE(steps.size(), 3U) << c.key;
    EXPECT_EQ(steps[0], 1) << c.key;
    EXPECT_GE(steps[1], c.delayFrames) << "no repeat before the delay";
    EXPECT_LE(steps[1], c.delayFrames + 1);
    EXPECT_GE(steps[2] - steps[1], 5) << "then one step per finished growing (75 ms)";
  }
}

TEST_F(MenuPlayer, TheSelectedLabelGrowsIn75MillisecondsAndTheOldOneShrinks) {
  Tap(SC_DOWN, 0);
  EXPECT_FLOAT_EQ(MenuState.SelZoom, 10.5F + 0.014F * 16);
  EXPECT_EQ(MenuState.MenuReady, 0);
  EXPECT_EQ(MenuState.PrevItem, 1);
  Frames(4, 15);  // 76 ms since the change: the label has reached its size
  EXPECT_FLOAT_EQ(MenuState.SelZoom, 11.55F);
  EXPECT_EQ(MenuState.MenuReady, 1);
  EXPECT_FLOAT_EQ(MenuState.PrevZoom, 10.5F);
  // Brightness changes by Round(0.4 x FrameDelta) a frame: 6 at 16 ms and at 15 ms.
  EXPECT_EQ(MenuState.SelBright, 101 + 5 * 6);
  EXPECT_EQ(MenuState.PrevBright, 202 - 5 * 6);
}

TEST_F(MenuPlayer, EscMovesToExitAndEnterThereClosesTheWindow) {
  Tap(SC_ESCAPE);
  EXPECT_EQ(MenuState.MenuItem, 5);
  EXPECT_FALSE(closed_);
  Tap(SC_ESCAPE);
  EXPECT_FALSE(closed_) << "Esc never leaves by itself";
  Tap(SC_RETURN);
  EXPECT_TRUE(closed_);
}

TEST_F(MenuPlayer, VolumesStepOncePerPressWithinTheirRange) {
  Tap(SC_DOWN);
  Tap(SC_RETURN);  // options, item 1
  ASSERT_EQ(MenuState.MenuPage, 1);
  Hold(SC_RIGHT);
  Frames(60);  // held for a second: one step only
  Release(SC_RIGHT);
  Frame();
  EXPECT_EQ(SoundEffects.Volume, 6);
  EXPECT_EQ(SoundRequests().back(), (TSoundRequest{sndMenuChange, true}));
  SoundEffects.Volume = 9;
  ClearSoundRequests();
  Tap(SC_RIGHT);
  EXPECT_EQ(SoundEffects.Volume, 9);
  EXPECT_TRUE(SoundRequests().empty()) << "nothing plays at the end of the range";
  Tap(SC_DOWN);
  Tap(SC_LEFT);
  EXPECT_EQ(Music.Volume, 4);
  Tap(SC_ESCAPE);
  EXPECT_EQ(MenuState.MenuPage, 0);
  EXPECT_EQ(MenuState.MenuItem, 2);
}

TEST_F(MenuPlayer, AHeldEnterActsOnTheOptionItReaches) {
  Tap(SC_DOWN);
  Tap(SC_RETURN);
  Hold(SC_RETURN);  // pressed on item 1: nothing happens, the press stays pending
  Frames(5);
  const flag turn = GameState.TurnForward;
  Tap(SC_DOWN);
  Tap(SC_DOWN);  // item 3 acts on the pending press
  EXPECT_NE(GameState.TurnForward, turn);
  Tap(SC_DOWN);
  EXPECT_EQ(Scene.BrickQuality, 1) << "the press was used up on item 3";
  Release(SC_RETURN);
  Frame();
  Tap(SC_RETURN);
  EXPECT_EQ(Scene.BrickQuality, 2);
  Scene.BrickQuality = 1;
}

TEST_F(MenuPlayer, AGameTypeFadesIntoTheGameAndASecondEnterDoesNothing) {
  Tap(SC_RETURN);  // new game: the game types
  EXPECT_EQ(GameState.TablePosition, 11);
  Tap(SC_DOWN);
  Tap(SC_DOWN);
  Tap(SC_RETURN, 0);
  EXPECT_EQ(GameState.InputLocked, 1);
  EXPECT_EQ(GameState.GameType, 3);
  Tap(SC_UP, 0);
  Tap(SC_RETURN, 0);
  EXPECT_EQ(GameState.GameType, 3) << "keys are locked during the fade";
  int frames = 0;
  while (GameState.MenuMode == 1 && frames++ < 100) Frame();
  // Full black was reached; in the same frame the game started and the fade back began.
  EXPECT_EQ(GameState.FadingIn, 1);
  EXPECT_EQ(GameState.FadeAlpha, 255 - 12);
  EXPECT_EQ(SoundRequests().back(), (TSoundRequest{sndNewGame, true}));
}

TEST_F(MenuPlayer, TheHighScoreViewCyclesAndHoldsStillDuringNameEntry) {
  Tap(SC_DOWN);
  Tap(SC_DOWN);
  Tap(SC_RETURN);
  ASSERT_EQ(MenuState.MenuPage, 3);
  std::vector<int> views;
  for (int key : {SC_RIGHT, SC_UP, SC_RIGHT, SC_RIGHT, SC_LEFT, SC_DOWN}) {
    Tap(key);
    views.push_back(MenuState.HighScoreView);
  }
  EXPECT_EQ(views, (std::vector<int>{2, 3, 4, 1, 4, 3}));
  MenuState.NameEntryActive = 1;
  Tap(SC_RIGHT);
  Tap(SC_ESCAPE);
  EXPECT_EQ(MenuState.HighScoreView, 3);
  EXPECT_EQ(MenuState.MenuPage, 3);
  MenuState.NameEntryActive = 0;
  Tap(SC_ESCAPE);
  EXPECT_EQ(MenuState.MenuPage, 0);
}

TEST_F(MenuPlayer, FrameDeltaIsCappedAndTrueAcrossTheClockWrap) {
  Frame(5000);
  EXPECT_EQ(GameState.FrameDelta, 100U);
  UseVirtualClock(0xFFFFFFF8U, 16);
  GameState.LastFrameTime = Clock();
  Frame(16);
  EXPECT_EQ(GameState.FrameDelta, 16U);
}

TEST(MenuSlider, TheMarkSitsUnderTheStops) {
  EXPECT_FLOAT_EQ(SliderMarkX(0, false), 3.67F);
  EXPECT_FLOAT_EQ(SliderMarkX(9, false), 10.492F);
  EXPECT_FLOAT_EQ(SliderMarkX(0, true), 3.27F);
}

TEST(HighScoreFile, TablesRoundTripAndOnlyWholeFilesRead) {
  THighScoreTable table;
  int points = 1;
  for (auto& type : table) {
    for (THighScoreEntry& e : type)
      e = {"name " + std::to_string(points) + " lower case", points++ * 37};
  }
  table[2][1] = {"", 0};
  EXPECT_EQ(DecodeHighScores(EncodeHighScores(table)), table);

  // Anything but the 40 entries, ending where the file ends, is a damaged file.
  const std::string bytes = EncodeHighScores(table);
  for (const std::string& damaged :
       {bytes.substr(0, bytes.size() / 2), bytes.substr(0, bytes.size() - 1), std::string(),
        bytes + "#", bytes + bytes}) {
    EXPECT_FALSE(DecodeHighScores(damaged)) << damaged.size() << " bytes";
  }

  // Rank 1 of the first table with the score field "12a9", and with "99999999999".
  table[1][1] = {"x", 0};
  const std::string rest = EncodeHighScores(table).substr(4);  // past "x", 255, "0", 32
  auto withFirst = [&](const std::string& plain) {
    std::string out;
    for (char c : plain) out += static_cast<char>(static_cast<std::uint8_t>(c) ^ RankMask[1]);
    return out + rest;
  };
  EXPECT_EQ((*DecodeHighScores(withFirst(std::string("x\xff") + "12a9 ")))[1][1],
            (THighScoreEntry{"x", 12}));
  EXPECT_EQ((*DecodeHighScores(withFirst(std::string("x\xff") + "99999999999 ")))[1][1].Points,
            2147483647);
}

class NameEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    test::StartFreshGame();
    GameState.GameType = 2;
    GameState.TablePosition = 4;
    HighScores[2][4] = {"", 100};
    MenuState = TMenuState{};
    MenuState.NameEntryActive = 1;
  }
  void Type(const std::string& chars) {
    for (char c : chars) NameEntryKeyPress(static_cast<std::uint8_t>(c));
  }
  std::string& Name() { return HighScores[2][4].PlayerName; }
};

TEST_F(NameEntry, EnterAloneGivesAnonymous) {
  GameState.KeyEnter = 1;
  Type("\r");
  EXPECT_EQ(Name(), "Anonymous");
  EXPECT_EQ(MenuState.NameEntryActive, 0);
  EXPECT_EQ(GameState.KeyEnter, 0);
  Type("late");
  EXPECT_EQ(Name(), "Anonymous") << "the entry has ended";
}

TEST_F(NameEntry, NamesKeepEighteenCharactersAndBackspaceDeletes) {
  Type("abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(Name(), "abcdefghijklmnopqr");
  Type("\b\b");
  EXPECT_EQ(Name(), "abcdefghijklmnop");
}

// A name holds exactly what the page shows: nothing invisible, nothing counted that is not drawn.
TEST_F(NameEntry, ANameTakesOnlyWhatTheFontDraws) {
  const struct {
    std::string typed, kept;
  } cases[] = {
      {"A\x1b\tB\x7f", "AB"},                  // Esc, Tab and Delete are no characters of a name
      {"#%^&*()_{}x", "x"},                    // signs the font lacks
      {"Zo\xeb \xd8ystein", "Zoe Oystein"},    // accented letters lose their accents
      {"\xc6\xdf\xd7\xa4\x80", ""},            // Latin-1 without a plain letter, C1 controls
      {"A\377B", "AyB"},                       // never byte 255, which ends a name in the file
      {"((((((((((((((((((((((name", "name"},  // what is dropped leaves the room it would take
  };
  for (const auto& c : cases) {
    Name().clear();
    Type(c.typed);
    EXPECT_EQ(Name(), c.kept) << c.typed;
  }
}

TEST_F(NameEntry, BlanksAroundANameGoAndABlankNameIsAnonymous) {
  for (const auto& [typed, kept] :
       {std::pair{"    \r", "Anonymous"}, std::pair{"  Ada  Byron  \r", "Ada  Byron"}}) {
    Name().clear();
    MenuState.NameEntryActive = 1;
    Type(typed);
    EXPECT_EQ(Name(), kept) << typed;
  }
}

TEST(HighScoreSaving, TheFileIsWrittenSafelyAndReadBack) {
  const fs::path dir = fs::temp_directory_path() / ("vz_scores_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  SetUserDir(dir.string());
  fs::remove(dir / "highscores.dat");
  LoadHighScores();
  EXPECT_TRUE(HighScoresLoaded);
  EXPECT_EQ(HighScores[3][7], (THighScoreEntry{"Noname", 0}));
  HighScores[3][7] = {"mixed Case", 77};
  SaveHighScores();
  HighScores = THighScoreTable{};
  LoadHighScores();
  EXPECT_EQ(HighScores[3][7], (THighScoreEntry{"mixed Case", 77}));
  SetUserDir("");
  fs::remove_all(dir);
}

std::string FileBytes(const fs::path& path) {
  return ReadFileIfExists(path.string()).value_or("(missing)");
}

// A damaged file is never shown nor saved over: the tables start afresh and the file is kept
// aside, each damaged file under a name of its own.
TEST(HighScoreSaving, ADamagedFileIsKeptAsideAndTheTablesStartAfresh) {
  const fs::path dir = fs::temp_directory_path() / ("vz_damaged_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  SetUserDir(dir.string());
  THighScoreTable table;
  for (int rank = 1; rank <= kHighScoreRanks; ++rank) table[1][rank] = {"Ann", 100 - rank};
  const std::string whole = EncodeHighScores(table);
  const std::pair<std::string, const char*> cases[] = {
      {whole.substr(0, whole.size() - 3), "highscores.dat.damaged"},
      {"", "highscores.dat.damaged-2"},
      {whole + "x", "highscores.dat.damaged-3"},
  };
  for (const auto& [bytes, kept] : cases) {
    SCOPED_TRACE(kept);
    std::ofstream(dir / "highscores.dat", std::ios::binary) << bytes;
    ::testing::internal::CaptureStderr();
    LoadHighScores();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(HighScores[1][1], (THighScoreEntry{"Noname", 0}));
    EXPECT_FALSE(fs::exists(dir / "highscores.dat"));
    EXPECT_EQ(FileBytes(dir / kept), bytes);
    EXPECT_NE(said.find((dir / kept).string()), std::string::npos) << said;
    EXPECT_NE(FileBytes(dir / "debug.txt").find((dir / kept).string()), std::string::npos);
  }
  EXPECT_EQ(FileBytes(dir / "highscores.dat.damaged"), cases[0].first) << "kept as it was";
  // A save and a start-up's clean-up leave the kept files alone.
  SaveHighScores();
  RemoveSaveLeftovers((dir / "highscores.dat").string());
  for (const auto& [bytes, kept] : cases) EXPECT_EQ(FileBytes(dir / kept), bytes);
  SetUserDir("");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vz
