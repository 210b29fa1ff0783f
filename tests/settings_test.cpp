// config.ini, the debug log, the timing report and safe saving.
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio/Music.h"
#include "audio/Sound.h"
#include "common/DebugLog.h"
#include "common/TimingProbes.h"
#include "game/ActionKeys.h"
#include "game/GameState.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Keyboard.h"
#include "platform/Paths.h"
#include "scene/GameScene.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// Checks that the player's files are read, checked and written back correctly: options, settings
// and key bindings in config.ini, the debug log and the timing report. Most tests write a
// config.ini into a private user directory, call the reader, and compare the globals it fills; the
// writing tests then compare the file's bytes. The fixture resets the game, display, sound and
// scene globals before each test, but not ActionKeys, which the key tests put back themselves.
// Files are read in binary here because line breaks and NUL bytes are part of what is compared.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class UserDirTest : public ::testing::Test {
 protected:
  // The readers leave some globals alone when a key is missing, so known starting values are
  // needed for the defaults to be checked at all.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vz_user_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    SetUserDir(dir_.string());
    GameState = TGameState{};
    DisplayOptions = TDisplayOptions{};
    Scene.BrickQuality = 1;
    SoundEffects.Volume = Music.Volume = Music.StartTheme = Music.CurrentTheme = 0;
  }
  void TearDown() override {
    SetUserDir("");
    // AFailedSaveKeepsTheOldFileAndSaysSo takes away write permission on the directory; without it
    // the files inside could not be deleted on the next line.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  // Writes the whole string by its length, in binary, so CR LF and embedded NULs reach the file
  // unchanged.
  void WriteConfig(const std::string& text) {
    std::ofstream(dir_ / "config.ini", std::ios::binary) << text;
  }
  fs::path dir_;
};

TEST_F(UserDirTest, WithoutAFileTheDefaultsHoldAndShutdownWritesSettingsOnly) {
  ReadOptions();
  ReadSettings();
  EXPECT_FALSE(DisplayOptions.FullScreen);
  EXPECT_FLOAT_EQ(GameState.RotationSpeed, 0.75F);
  EXPECT_EQ(GameState.SideRepeatInterval, 340);
  EXPECT_EQ(SoundEffects.Volume + Music.Volume, 0);
  EXPECT_EQ(GameState.TurnForward, 0);
  EXPECT_EQ(Scene.BrickQuality, 1);
  EXPECT_EQ(Music.StartTheme, 0);
  WriteSettings();
  const std::string text = Slurp(dir_ / "config.ini");
  EXPECT_NE(text.find("[Settings]"), std::string::npos);
  // The file counts brick quality from 1 and Scene from 0, so the value 1 in memory is written as
  // 2.
  EXPECT_NE(text.find("Brick Quality = 2"), std::string::npos) << text;
  // The [Options] section is read by the game but not written by it, so saving must not create
  // one.
  EXPECT_EQ(text.find("[Options]"), std::string::npos);
}

TEST_F(UserDirTest, OptionsAreReadByTheirTables) {
  struct Case {
    const char* ini;
    bool full;
    int width, height;
    float rotation;
    int repeat;
  };
  // Resolution 3 is 1024 x 768 and counts only in full screen without the desktop settings;
  // otherwise the size stays 0 x 0. Rotation Speed 0, 1, 2 gives 0.75, 1.15, 1.55 and Keys
  // Sensetive 0, 1, 2 gives 340, 250, 170. Numbers outside a table fall back to its entry 0, and
  // the word yes does not count as 1.
  const Case cases[] = {
      {"FullScreen=1\nUse desktop settings=1\nResolution=3\n", true, 0, 0, 0.75F, 340},
      {"FullScreen=1\nResolution=3\nRotation Speed=2\nKeys Sensetive=1\n", true, 1024, 768, 1.55F,
       250},
      {"FullScreen=0\nResolution=3\n", false, 0, 0, 0.75F, 340},
      {"FullScreen=1\nResolution=9\nRotation Speed=7\nKeys Sensetive=-1\n", true, 0, 0, 0.75F, 340},
      {"FullScreen=yes\nRotation Speed=1\nKeys Sensetive=2\n", false, 0, 0, 1.15F, 170},
  };
  for (const Case& c : cases) {
    // GameState is not reset between cases. The second leaves 1.55 and 250 behind, so the third,
    // which has neither key, proves that a missing key brings the default back.
    DisplayOptions = TDisplayOptions{};
    WriteConfig(std::string("[Options]\n") + c.ini);
    ReadOptions();
    EXPECT_EQ(DisplayOptions.FullScreen, c.full) << c.ini;
    EXPECT_EQ(ReadFullScreenOption(), c.full) << c.ini;
    EXPECT_EQ(DisplayOptions.ResolutionWidth, c.width) << c.ini;
    EXPECT_EQ(DisplayOptions.ResolutionHeight, c.height) << c.ini;
    EXPECT_FLOAT_EQ(GameState.RotationSpeed, c.rotation) << c.ini;
    EXPECT_EQ(GameState.SideRepeatInterval, c.repeat) << c.ini;
  }
}

TEST_F(UserDirTest, SettingsRoundTripKeepingTheOptionsAndForeignKeys) {
  WriteConfig(
      "; the player's own note\n[Options]\nFullScreen=1\nResolution=4\n\n[Settings]\nMusic "
      "volume=12\n"
      "Sound volume=-3\nRotation=2\nBrick Quality=7\nMusic Number=40\nSomething else=5\n");
  // Values outside the range are pulled to its nearest end, 12 to 9, -3 to 0 and 40 to 11, while a
  // brick quality outside the range is ignored.
  ReadSettings();
  EXPECT_EQ(Music.Volume, 9);
  EXPECT_EQ(SoundEffects.Volume, 0);
  EXPECT_EQ(GameState.TurnForward, 0) << "any value but 1 reads as 0";
  EXPECT_EQ(Scene.BrickQuality, 1) << "7 keeps the medium bricks";
  EXPECT_EQ(Music.StartTheme, 11);
  // The theme being played is what gets saved, and it comes back as StartTheme on the next read.
  Music.CurrentTheme = 4;
  Scene.BrickQuality = 2;
  GameState.TurnForward = 1;
  WriteSettings();
  // The values in memory are wiped or changed first, so what is checked below can only have come
  // from the file.
  GameState = TGameState{};
  Scene.BrickQuality = 0;
  ReadOptions();
  ReadSettings();
  EXPECT_TRUE(DisplayOptions.FullScreen);
  EXPECT_EQ(DisplayOptions.ResolutionWidth, 800);
  EXPECT_EQ(Scene.BrickQuality, 2);
  EXPECT_EQ(GameState.TurnForward, 1);
  EXPECT_EQ(Music.StartTheme, 4);
  const std::string text = Slurp(dir_ / "config.ini");
  EXPECT_NE(text.find("Something else"), std::string::npos);
  EXPECT_NE(text.find("Resolution"), std::string::npos);
}

// Writing the settings back changes the values the game owns and nothing else. Each case reads a
// file, changes the music volume to 7 (every other setting keeps what was read) and writes it.
TEST_F(UserDirTest, WritingBackKeepsEveryLineTheGameDoesNotOwn) {
  using namespace std::string_literals;
  // These four settings are read and written back with the same values, so their lines must come
  // out unchanged, and the music volume is the one difference.
  const std::string rest = "Sound volume=2\nRotation=1\nBrick Quality=3\nMusic Number=4\n";
  struct Case {
    const char* what;
    std::string before, after;
    int volumeRead;
  };
  // Keys and sections match without regard to case, and the first match is the one both read and
  // replaced. An existing line keeps its spacing and changes its value alone; Sound volume=02
  // stays as typed because 2 is still its value. Added lines use " = ". The s suffix on the NUL
  // case keeps the literal from ending at its first NUL.
  const Case cases[] = {
      {"a comment at the very end, without a line break",
       "[Settings]\nMusic volume=1\n" + rest + "; last words",
       "[Settings]\nMusic volume=7\n" + rest + "; last words", 1},
      {"bytes after a NUL", "[Settings]\nMusic volume=1\n" + rest + "x\0y=1\n\0\n[Mine]\nz=\0\n"s,
       "[Settings]\nMusic volume=7\n" + rest + "x\0y=1\n\0\n[Mine]\nz=\0\n"s, 1},
      {"lines without = and an unclosed section header",
       "[Settings]\njust a note\n[Keys\nMusic volume = 1 \n" + rest,
       "[Settings]\njust a note\n[Keys\nMusic volume = 7 \n" + rest, 1},
      {"a duplicated key: the first is read and written",
       "[Settings]\nMusic volume=3\nmusic VOLUME=8\n" + rest,
       "[Settings]\nMusic volume=7\nmusic VOLUME=8\n" + rest, 3},
      {"a duplicated section: its first key counts",
       "[settings]\n" + rest +
           "[Other]\nMusic volume=2\n[Settings]\nMusic volume=5\nMusic volume=6\n",
       "[settings]\n" + rest +
           "[Other]\nMusic volume=2\n[Settings]\nMusic volume=7\nMusic volume=6\n",
       5},
      {"Windows line breaks, unknown sections and keys, values written the player's way",
       "[Keys]\r\nLeft = A\r\n\r\n[Settings]\r\nMusic volume=1\r\nSound volume=02\r\n"
       "Rotation=1\r\nBrick Quality=3\r\nMusic Number=4\r\nOwn=x\r\n",
       "[Keys]\r\nLeft = A\r\n\r\n[Settings]\r\nMusic volume=7\r\nSound volume=02\r\n"
       "Rotation=1\r\nBrick Quality=3\r\nMusic Number=4\r\nOwn=x\r\n",
       1},
      {"a missing key goes after its section's last line, before the blank ones",
       "[Settings]\n" + rest + "; mine\n\n[Options]\nVSync=0",
       "[Settings]\n" + rest + "; mine\nMusic volume = 7\n\n[Options]\nVSync=0", 0},
      {"a missing section goes at the end", "; only a note",
       "; only a note\n\n[Settings]\nMusic volume = 7\nSound volume = 0\n"
       "Rotation = 0\nBrick Quality = 2\nMusic Number = 0\n",
       0},
  };
  for (const Case& c : cases) {
    WriteConfig(c.before);
    // A file without a Brick Quality line leaves this value as it was. The last case expects Brick
    // Quality = 2 and would otherwise inherit the quality read by the case before it.
    Scene.BrickQuality = 1;
    ReadSettings();
    EXPECT_EQ(Music.Volume, c.volumeRead) << c.what;
    Music.Volume = 7;
    // WriteSettings saves CurrentTheme as the Music Number, so it is set to what was read;
    // otherwise that line would change too.
    Music.CurrentTheme = Music.StartTheme;
    WriteSettings();
    EXPECT_EQ(Slurp(dir_ / "config.ini"), c.after) << c.what;
  }
}

TEST_F(UserDirTest, KeyBindingsReadByNameAndFallBackWhenUnreadable) {
  struct Case {
    const char* value;
    std::vector<int> codes;  // empty: unreadable, the standard keys stay
  };
  // Names are matched without regard to case or to blanks around them. One bad or empty item
  // spoils the whole list: "A,," and "A," do not fall back to plain A but to the standard keys.
  const Case cases[] = {
      {"A", {SC_A}},
      {"s", {SC_S}},
      {" left ctrl ,Right Ctrl", {SC_LCONTROL, SC_RCONTROL}},
      {"Space,Return,Keypad Enter,Pause,Escape",
       {SC_SPACE, SC_RETURN, SC_NUMPADENTER, SC_PAUSE, SC_ESCAPE}},
      {"Up,1,F12", {SC_UP, SC_1, SC_F12}},
      {"Keypad 4, keypad 6,Keypad +", {SC_NUMPAD4, SC_NUMPAD6, SC_ADD}},
      {"Nokey", {}},
      {"", {}},
      {"A,,B", {}},
      {"A,", {}},
      {"Volume Up", {}},  // a key SDL knows but the game has no number for
  };
  StartDebugLog();
  for (const Case& c : cases) {
    // The valid Drop line after Left shows that an unreadable binding affects its own action and
    // not the next one. Right has no line and must keep its standard key.
    WriteConfig(std::string("[Keys]\nLeft=") + c.value + "\nDrop=Left Alt\n");
    ReadKeyBindings();
    const auto expected = c.codes.empty() ? StandardActionKeys()[TAction::Left] : c.codes;
    EXPECT_EQ(ActionKeys[TAction::Left], expected) << c.value;
    EXPECT_EQ(ActionKeys[TAction::Drop], std::vector<int>{SC_LMENU}) << c.value;
    EXPECT_EQ(ActionKeys[TAction::Right], StandardActionKeys()[TAction::Right]) << c.value;
    const bool named = Slurp(dir_ / "debug.txt")
                           .find(std::string("[Keys] Left='") + c.value +
                                 "' names no key; Left stays on Left") != std::string::npos;
    // The log must complain exactly when the standard keys were used instead. It runs on through
    // all the cases, so the search includes the quoted value to find the line of this one.
    EXPECT_EQ(named, c.codes.empty()) << c.value;
  }
  // The bindings as text, as a recording keeps them, read back to the same keys.
  WriteConfig("[Keys]\nLeft=A\nPause=P, F1\n");
  ReadKeyBindings();
  const std::string text = FormatActionKeys(ActionKeys);
  // "P, F1" comes out without the blank. Drop is Space again, not the Left Alt of the loop above:
  // a read starts from the standard keys and not from the previous bindings.
  EXPECT_EQ(text,
            "Left=A\nRight=Right\nTurn=Up\nSoftDrop=Down\nDrop=Space\nDropNoGrace=Left "
            "Ctrl,Right Ctrl\nPause=P,F1\nLeave=Escape\n");
  // A demo keeps them on one line; what is left out there is the standard key.
  EXPECT_EQ(ParseActionKeys("Left=A; Pause=P, F1"), ActionKeys);
  EXPECT_EQ(ParseActionKeys(text), ActionKeys);
  // An unknown key, an unknown action and a missing equals sign each make the whole text
  // unreadable, and the result is empty rather than partly filled.
  for (const char* bad : {"Left=Nokey", "Sideways=A", "Left A"})
    EXPECT_FALSE(ParseActionKeys(bad).has_value()) << bad;
  WriteConfig("[Keys]\n" + text);
  // Every action is now written out in the file, so reading it must give the same bindings without
  // any help from the defaults.
  const TActionKeys before = ActionKeys;
  ReadKeyBindings();
  EXPECT_EQ(ActionKeys, before);
  // ActionKeys is global and the fixture does not reset it, so later tests would otherwise see
  // these bindings.
  ActionKeys = StandardActionKeys();
}

TEST_F(UserDirTest, AKeyGivenToTwoActionsIsNamedAsAClash) {
  StartDebugLog();
  // Drop is not mentioned but has Space as its standard key, so Pause=Space clashes with a binding
  // the player never typed.
  WriteConfig("[Keys]\nPause=Space\nTurn=Up,F\nLeave=Escape,F\n");
  ReadKeyBindings();
  const std::string log = Slurp(dir_ / "debug.txt");
  for (const char* clash : {"[Keys] clash: Space is bound to Drop and Pause",
                            "[Keys] clash: F is bound to Turn and Leave"})
    EXPECT_NE(log.find(clash), std::string::npos) << clash;
  EXPECT_TRUE(KeyClashes(StandardActionKeys()).empty());
  // The second A for Right is a repeat within one action, so Right is named once. Left Ctrl
  // clashes with DropNoGrace, which is left out here and so keeps its standard keys.
  const auto three = ParseActionKeys("Left=A; Right=A, A; Turn=A; Drop=Left Ctrl");
  ASSERT_TRUE(three.has_value());
  EXPECT_EQ(KeyClashes(*three), (std::vector<std::string>{"A is bound to Left, Right and Turn",
                                                          "Left Ctrl is bound to Drop and "
                                                          "DropNoGrace"}));
  ActionKeys = StandardActionKeys();
}

TEST(HowToPlay, TheCreditsLinesNameTheKeysThePlayerGave) {
  const std::array<std::string, 6> usual = {"Left, Right: slide", "Up: turn",
                                            "Down: fall faster",  "Space, Ctrl: drop",
                                            "P: pause",           "Esc: leave the game"};
  EXPECT_EQ(HowToPlayLines(StandardActionKeys()), usual);
  // Only the first key of Left is shown, A and not the arrow. Drop and DropNoGrace share one line,
  // so the new Right Shift joins the standard Space there. In the usual lines the two Ctrl keys
  // are shortened to one word.
  const auto mine = ParseActionKeys("Left=A, Left; Right=D; DropNoGrace=Right Shift; Leave=Q");
  ASSERT_TRUE(mine.has_value());
  const std::array<std::string, 6> shown = {"A, D: slide",       "Up: turn",
                                            "Down: fall faster", "Space, Right Shift: drop",
                                            "P: pause",          "Q: leave the game"};
  EXPECT_EQ(HowToPlayLines(*mine), shown);
}

TEST_F(UserDirTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
  WriteConfig("[Settings]\nMusic volume=3\n");
  const std::string before = Slurp(dir_ / "config.ini");
  // The file itself stays writable; what is forbidden is creating or renaming files in the
  // directory. The save must therefore fail while making its new file, before the old one is
  // touched.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  // The superuser can write in spite of the permission bits, and then the failure this test needs
  // would not happen.
  if (::access(dir_.c_str(), W_OK) == 0)
    GTEST_SKIP() << "running with rights that ignore permissions";
  // 8 differs from the 3 in the file, so a save that went through would show in the comparison
  // below.
  Music.Volume = 8;
  EXPECT_THROW(WriteSettings(), InOutError);
  EXPECT_EQ(Slurp(dir_ / "config.ini"), before);
}

TEST_F(UserDirTest, TheDebugLogStartsAfreshAndHoldsEveryLine) {
  StartDebugLog();
  DebugLog("first run");
  StartDebugLog();
  DebugLog("Convert pictures - done");
  DebugLog("TextOut \"Loading\"");
  EXPECT_EQ(Slurp(dir_ / "debug.txt"), "Convert pictures - done\r\nTextOut \"Loading\"\r\n");
  // The log does not create missing directories, and failing to open its file is reported by an
  // exception instead of being ignored.
  SetUserDir((dir_ / "missing" / "dir").string());
  EXPECT_THROW(StartDebugLog(), InOutError);
}

TEST_F(UserDirTest, TheTimingReportIsEmptyUntilASlotIsNamed) {
  // The report file is created even with nothing to say, so an empty file and a missing one mean
  // different things.
  WriteTimingReport();
  EXPECT_TRUE(fs::exists(dir_ / "result.txt"));
  EXPECT_EQ(Slurp(dir_ / "result.txt"), "");
  // Two calls of 3000 and 1000 ticks average 2000 per call, and at 1000 ticks a second that is 2.0
  // seconds. In the expected line the name takes 5 characters, the blanks 17 and "2000.000" 8,
  // which makes 30; then 6 blanks and 9 digits and point make 15.
  RecordTiming(1, "Frame", 3000);
  RecordTiming(1, "Frame", 1000);
  // The name, then ticks per call right-aligned to column 30, then seconds in 15 characters.
  EXPECT_EQ(TimingReportText(1000),
            "Frame" + std::string(17, ' ') + "2000.000" + std::string(6, ' ') + "2.0000000\r\n");
}

}  // namespace
}  // namespace vz
