// The real program, headless, driven by key scripts: menus into games and out again, the rules on
// screen, demos recorded and replayed, the high-score file across runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/ReplayFiles.h"
#include "app/Script.h"
#include "game/HighScores.h"
#include "menu/Menu.h"
#include "platform/IniFile.h"
#include "platform/Keyboard.h"
#include "platform/Paths.h"
#include "platform/Picture.h"
#include "tests/GameProcess.h"

namespace vz {
namespace {

using test::TGameFolder;
using test::TRun;

// From the main menu into a game of `type` (1..4): Enter opens the game types, Down moves to the
// type, Enter starts the fade. The game runs (keys unlocked) from frame 120 on.
std::string StartGame(int type) {
  std::string s = "at 10 tap Enter\n";
  for (int i = 1; i < type; ++i) s += "at " + std::to_string(20 + 10 * i) + " tap Down\n";
  s += "at 70 tap Enter\n";
  return s;
}

// At `frame`, glass rows `from` to `to` filled but for column 6.
std::string FillGlassBut6(int frame, int from, int to) {
  std::string s;
  for (int row = from; row <= to; ++row)
    s += "at " + std::to_string(frame) + " glass " + std::to_string(row) + " 33333.3333\n";
  return s;
}

TEST(EndToEnd, FromTheMenuIntoACrazyGameClearingRowsPausingAndAborting) {
  TGameFolder game;
  const std::string script = StartGame(4) +
                             "at 120 dump start.json\n"
                             // Two rows with a hole in column 5, and a standing bar above the hole.
                             "at 130 glass 1 1111.11111\n"
                             "at 130 glass 2 2222.22222\n"
                             "at 130 current 1 4\n"
                             "at 132 tap LCtrl\n"
                             "at 170 dump cleared.json\n"
                             "at 180 tap P\n"
                             "at 190 dump paused.json\n"
                             "at 200 tap Pause\n"
                             "at 210 dump resumed.json\n"
                             "at 220 tap Esc\n"
                             "at 230 dump asked.json\n"
                             "at 240 tap Y\n"
                             "at 300 dump menu.json\n"
                             "at 301 quit\n";
  const TRun run = game.Play(script);
  ASSERT_EQ(run.ExitCode, 0) << run.Output;

  const auto start = game.Dump("start.json");
  EXPECT_EQ(start["MenuMode"], 0);
  EXPECT_EQ(start["GameType"], 4);
  EXPECT_EQ(start["InputLocked"], 0);
  EXPECT_EQ(start["TablePosition"], 11);

  const auto cleared = game.Dump("cleared.json");
  EXPECT_EQ(cleared["Lines"], 2);
  EXPECT_EQ(cleared["Score"], 105);
  EXPECT_EQ(cleared["Glass"][19], "....1.....");
  EXPECT_EQ(cleared["Glass"][18], "....1.....");
  EXPECT_EQ(cleared["Glass"][17], "..........");
  EXPECT_GE(cleared["FlyingRows"], 1);
  const auto& sounds = cleared["Sounds"];
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), 16), sounds.end()) << sounds;
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), 18), sounds.end()) << sounds;

  EXPECT_EQ(game.Dump("paused.json")["Paused"], 1);
  const auto resumed = game.Dump("resumed.json");
  EXPECT_EQ(resumed["Paused"], 0);
  EXPECT_EQ(game.Dump("asked.json")["AbortAsked"], 1);
  const auto menu = game.Dump("menu.json");
  EXPECT_EQ(menu["MenuMode"], 1);
  EXPECT_EQ(menu["MenuPage"], 0);
  EXPECT_EQ(menu["MenuItem"], 1);
}

// A table for "Classic" in which 105 points rank third.
void WriteTable(const TGameFolder& game) {
  THighScoreTable table;
  const int points[] = {300, 200, 100, 50, 40, 30, 20, 10, 5, 1};
  for (auto& type : table) {
    for (int rank = 1; rank <= 10; ++rank)
      type[rank] = {"Old" + std::to_string(rank), points[rank - 1]};
  }
  game.Write("user/highscores.dat", EncodeHighScores(table));
}

// A Classic game of 110 points that ends at frame 190 (third in WriteTable's table); Enter at 200
// leaves it, and the name entry is open from frame 260.
std::string GameOverIntoTheTable() {
  std::string script = StartGame(1) +
                       "at 130 glass 1 1111.11111\n"
                       "at 130 glass 2 2222.22222\n"
                       "at 130 current 1 4\n"
                       "at 132 tap LCtrl\n"
                       "at 170 dump cleared.json\n";
  // Fill the glass up to the spawn place, leaving a hole in every row: the next landing ends it.
  return script + FillGlassBut6(171, 3, 20) +
         "at 190 dump over.json\n"
         "at 200 tap Enter\n";
}

TEST(EndToEnd, AGameOverEntersTheTableWithATypedNameThatTheNextRunReadsBack) {
  TGameFolder game;
  WriteTable(game);
  const std::string script = GameOverIntoTheTable() +
                             "at 260 dump entry.json\n"
                             "at 270 type Zoe\n"
                             "at 280 tap Enter\n"
                             "at 290 dump named.json\n"
                             "at 291 quit\n";
  ASSERT_EQ(game.Play(script).ExitCode, 0);
  EXPECT_EQ(game.Dump("cleared.json")["Score"], 105);
  const auto over = game.Dump("over.json");
  EXPECT_EQ(over["GameOver"], 1);
  EXPECT_EQ(over["TablePosition"], 3);
  const auto entry = game.Dump("entry.json");
  EXPECT_EQ(entry["MenuMode"], 1);
  EXPECT_EQ(entry["MenuPage"], 3);
  EXPECT_EQ(entry["NameEntryActive"], 1);
  EXPECT_EQ(entry["HighScores"][0][2]["points"], 110);
  EXPECT_EQ(entry["HighScores"][0][3]["name"], "Old3") << "the old third place moved down";
  const auto named = game.Dump("named.json");
  EXPECT_EQ(named["NameEntryActive"], 0);
  EXPECT_EQ(named["HighScores"][0][2]["name"], "Zoe");

  // The next run reads the table back from highscores.dat.
  ASSERT_EQ(game.Play("at 5 dump again.json\nat 6 quit\n").ExitCode, 0);
  const auto again = game.Dump("again.json");
  EXPECT_EQ(again["HighScores"][0][2]["name"], "Zoe");
  EXPECT_EQ(again["HighScores"][0][2]["points"], 110);
  EXPECT_EQ(again["HighScores"][0][9]["name"], "Old9");
}

// Keys pressed and released between two frames, too quick for any poll to see them down.
TEST(EndToEnd, AKeyTappedWithinOneFrameActsOnce) {
  TGameFolder game;
  const std::string script =
      "at 5 down Down\nat 5 up Down\nat 6 dump menu.json\n"
      "at 30 down Up\nat 30 up Up\nat 31 dump back.json\n"
      "at 50 tap Enter\nat 110 tap Enter\n"  // a Classic game, running from frame 160 on
      "at 200 down P\nat 200 up P\nat 201 dump paused.json\nat 210 dump still.json\n"
      "at 220 down P\nat 220 up P\nat 221 dump resumed.json\nat 222 quit\n";
  ASSERT_EQ(game.Play(script).ExitCode, 0);
  EXPECT_EQ(game.Dump("menu.json")["MenuItem"], 2);
  EXPECT_EQ(game.Dump("back.json")["MenuItem"], 1);
  EXPECT_EQ(game.Dump("paused.json")["Paused"], 1);
  EXPECT_EQ(game.Dump("still.json")["Paused"], 1) << "once, not again in the next frames";
  EXPECT_EQ(game.Dump("resumed.json")["Paused"], 0);
}

// A key held from one screen into the next acts there only once released and pressed again.
TEST(EndToEnd, AKeyHeldFromTheScreenBeforeWaitsForANewPress) {
  TGameFolder game;
  // Space goes down for a hard drop; while it is held, the glass fills up to row 18 but for one
  // column, a square lands on top and the next figure has no room.
  const std::string script = StartGame(1) + "at 125 down Space\n" + FillGlassBut6(130, 1, 18) +
                             "at 130 current 2 1\n"
                             "at 200 dump over.json\n"
                             "at 210 up Space\n"
                             "at 220 down Space\n"
                             "at 222 dump leaving.json\n"
                             "at 222 quit\n";
  ASSERT_EQ(game.Play(script).ExitCode, 0);
  const auto over = game.Dump("over.json");
  EXPECT_EQ(over["GameOver"], 1);
  EXPECT_EQ(over["InputLocked"], 0) << "the game-over screen waits";
  EXPECT_EQ(over["FadeAlpha"], 0);
  EXPECT_EQ(over["Score"], 5);
  EXPECT_EQ(over["ShownScore"], 5) << "the game-over screen shows the final score";
  EXPECT_EQ(game.Dump("leaving.json")["InputLocked"], 1) << "a new press leaves it";

  // Space chooses the game type and stays down into the game: no hard drop until pressed again.
  TGameFolder fresh;
  ASSERT_EQ(fresh
                .Play("at 10 tap Enter\nat 70 down Space\nat 200 dump held.json\n"
                      "at 210 up Space\nat 220 down Space\nat 222 dump pressed.json\n"
                      "at 223 quit\n")
                .ExitCode,
            0);
  const auto held = fresh.Dump("held.json");
  EXPECT_EQ(held["MenuMode"], 0);
  EXPECT_EQ(held["InputLocked"], 0);
  EXPECT_EQ(held["FallSpeed"], held["BaseFallSpeed"]);
  EXPECT_FLOAT_EQ(fresh.Dump("pressed.json")["FallSpeed"].get<float>(), 0.08F);
}

// The window resized after start-up draws its picture at its new size, pixel for pixel as a window
// started at that size: 1000 x 600 is wider than 4:3, so the picture is 800 x 600 between bars.
TEST(EndToEnd, AResizedWindowDrawsAsAWindowStartedAtItsSize) {
  const std::string shots =
      StartGame(1) + "at 60 shot menu.png\nat 140 shot game.png\nat 141 quit\n";
  TGameFolder resized, started;
  ASSERT_EQ(resized.Play("at 5 window 1000 600\n" + shots).ExitCode, 0);
  started.Write("script.txt", shots);
  ASSERT_EQ(test::RunGame("--headless --window 1000x600 --user-dir " + started.User().string() +
                          " --script " + (started.Dir() / "script.txt").string())
                .ExitCode,
            0);
  for (const char* name : {"menu.png", "game.png"}) {
    const TPicture a = LoadPicture((resized.Dir() / name).string());
    const TPicture b = LoadPicture((started.Dir() / name).string());
    EXPECT_EQ(a.Width, 800) << name;
    EXPECT_EQ(a.Height, 600) << name;
    EXPECT_TRUE(a.Width == b.Width && a.Height == b.Height && a.Rgb == b.Rgb) << name;
  }
}

TEST(EndToEnd, ClosingTheWindowDuringNameEntryGivesTheNameEnterWould) {
  TGameFolder game;
  WriteTable(game);
  // Closed with nothing typed, and closed half-way through a name.
  ASSERT_EQ(game.Play(GameOverIntoTheTable() + "at 260 dump entry.json\nat 261 quit\n").ExitCode,
            0);
  ASSERT_EQ(game.Dump("entry.json")["NameEntryActive"], 1);
  ASSERT_EQ(game.Play("at 5 dump again.json\nat 6 quit\n").ExitCode, 0);
  EXPECT_EQ(game.Dump("again.json")["HighScores"][0][2]["name"], "Anonymous");
  EXPECT_EQ(game.Dump("again.json")["HighScores"][0][2]["points"], 110);

  WriteTable(game);
  ASSERT_EQ(game.Play(GameOverIntoTheTable() + "at 270 type Zo\nat 280 quit\n").ExitCode, 0);
  ASSERT_EQ(game.Play("at 5 dump again.json\nat 6 quit\n").ExitCode, 0);
  EXPECT_EQ(game.Dump("again.json")["HighScores"][0][2]["name"], "Zo");
}

TEST(EndToEnd, ThePlayersKeysMoveTheFigureAndTheMenuKeepsItsOwn) {
  TGameFolder game;
  // Left on A alone; Right on Right and D; a turn key the game cannot read keeps Up.
  game.Write("user/config.ini", "[Keys]\nLeft=A\nRight = Right, D\nTurn=Nokey\n");
  const std::string script = StartGame(1) +
                             "at 125 dump start.json\n"
                             "at 126 tap A\n"
                             "at 145 dump a.json\n"
                             "at 146 tap Left\n"
                             "at 165 dump left.json\n"
                             "at 166 tap D\n"
                             "at 185 dump d.json\n"
                             "at 186 tap Up\n"
                             "at 205 dump up.json\n"
                             // A controller's left presses the arrow: it keeps sliding left.
                             "at 206 tap pad:Left\n"
                             "at 225 dump pad.json\n"
                             "at 226 quit\n";
  const TRun run = game.Play(script);
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  const std::string complaint = "[Keys] Turn='Nokey' names no key; Turn stays on Up";
  EXPECT_NE(run.Output.find(complaint), std::string::npos) << run.Output;
  EXPECT_NE(game.Read("user/debug.txt").find(complaint), std::string::npos);

  const auto start = game.Dump("start.json")["CurFigure"];
  ASSERT_EQ(game.Dump("start.json")["MenuMode"], 0) << "the menu's Enter and Down still work";
  EXPECT_EQ(game.Dump("a.json")["CurFigure"]["Col"], start["Col"].get<int>() - 1);
  EXPECT_EQ(game.Dump("left.json")["CurFigure"]["Col"], start["Col"].get<int>() - 1)
      << "the arrow is no longer bound";
  EXPECT_EQ(game.Dump("d.json")["CurFigure"]["Col"], start["Col"]);
  EXPECT_NE(game.Dump("up.json")["CurFigure"]["Turn"], start["Turn"]);
  EXPECT_EQ(game.Dump("pad.json")["CurFigure"]["Col"], start["Col"].get<int>() - 1)
      << "a controller keeps its mapping";
  EXPECT_EQ(game.Read("user/config.ini").find("[Keys]\nLeft=A\nRight = Right, D\nTurn=Nokey\n"), 0U)
      << "the section is written back as it was";
}

TEST(EndToEnd, ARecordedGameReplaysToAnIdenticalState) {
  // Each run starts from a folder of its own, as a demo played on another machine would.
  TGameFolder game, replayFolder;
  for (const TGameFolder* folder : {&game, &replayFolder}) {
    // Low bricks draw fastest; Left on A, so that a controller's left (the arrow) and the
    // keyboard's arrow do different things.
    folder->Write("user/config.ini", "[Settings]\nBrick Quality=1\n[Keys]\nLeft=A\n");
  }
  std::mt19937 random(7);
  std::string script = "seed 12345\n" + StartGame(2);
  const char* keys[] = {"Left", "Right", "Up", "Down", "Space", "LCtrl", "P", "A", "pad:Left"};
  bool down[std::size(keys)] = {};
  for (int frame = 130; frame < 2400; ++frame) {
    if (random() % 6 != 0) continue;
    const std::size_t k = random() % std::size(keys);
    down[k] = !down[k];
    script += "at " + std::to_string(frame) + (down[k] ? " down " : " up ") + keys[k] + "\n";
  }
  script += "at 2400 dump original.json\nat 2401 quit\n";
  const std::string demo = (game.Dir() / "demo.txt").string();
  ASSERT_EQ(game.Play(script, "--record " + demo).ExitCode, 0);

  std::string replay = game.Read("demo.txt");
  ASSERT_NE(replay.find("seed 12345"), std::string::npos) << replay.substr(0, 200);
  replay += "at 2400 dump replayed.json\n";
  ASSERT_EQ(replayFolder.Play(replay).ExitCode, 0);
  const auto original = game.Dump("original.json");
  const auto replayed = replayFolder.Dump("replayed.json");
  const auto& sounds = original["Sounds"];
  EXPECT_GT(std::count(sounds.begin(), sounds.end(), 16), 10) << "the script played a real game";
  EXPECT_EQ(original, replayed);
}

TEST(EndToEnd, ARealTimeRecordingReplaysExactly) {
  TGameFolder game;
  const std::string demo = (game.Dir() / "live.txt").string();
  // No script: the clock is the real one, recorded frame by frame.
  ASSERT_EQ(test::RunGame(game.Args() + " --game 3 --frames 120 --record " + demo).ExitCode, 0);
  std::string replay = game.Read("live.txt");
  ASSERT_NE(replay.find("at 0 step"), std::string::npos) << replay.substr(0, 300);
  ASSERT_NE(replay.find("quit"), std::string::npos);
  replay += "at 119 dump a.json\n";
  ASSERT_EQ(game.Play(replay, "--game 3").ExitCode, 0);
  ASSERT_EQ(game.Play(replay, "--game 3").ExitCode, 0);
  EXPECT_EQ(game.Dump("a.json")["frame"], 119);
}

TEST(EndToEnd, AGamePlayedAcrossTheClocksWrapRunsAsOneStartedAtZero) {
  // The same keys twice: once from 0 ms, once from five seconds before the 32-bit clock wraps,
  // so that the wrap falls in the middle of the game and of a pause.
  std::mt19937 random(11);
  std::string script = "seed 99\n" + StartGame(2);
  const char* keys[] = {"Left", "Right", "Up", "Left", "Right", "Up", "Down", "Space"};
  for (int frame = 130; frame < 880; frame += 6 + static_cast<int>(random() % 12)) {
    if (frame >= 290 && frame < 340) continue;
    script += "at " + std::to_string(frame) + " tap " + keys[random() % 8] + "\n";
  }
  script += "at 290 tap P\nat 330 tap P\n";
  for (int frame : {200, 310, 400, 900}) {
    script += "at " + std::to_string(frame) + " dump at" + std::to_string(frame) + ".json\n";
  }
  script += "at 901 quit\n";
  TGameFolder zero, wrap;
  ASSERT_EQ(zero.Play(script, "--clock-start 0").ExitCode, 0);
  ASSERT_EQ(wrap.Play(script, "--clock-start " + std::to_string(4294967296LL - 5000)).ExitCode, 0);
  EXPECT_GT(wrap.Dump("at200.json")["clock"], wrap.Dump("at400.json")["clock"]) << "it wrapped";
  for (int frame : {200, 310, 400, 900}) {
    const std::string name = "at" + std::to_string(frame) + ".json";
    auto a = zero.Dump(name), b = wrap.Dump(name);
    a.erase("clock");
    b.erase("clock");
    EXPECT_EQ(a, b) << name;
  }
  const auto end = zero.Dump("at900.json");
  EXPECT_GE(end["GameTimeSec"], 10) << end.dump();
  EXPECT_GT(end["FiguresLanded"], 3);
}

TEST(EndToEnd, ATimeDemoReportsItsFrameTimes) {
  TGameFolder game;
  game.Write("demo.txt", StartGame(1) + "at 130 down Space\nat 400 up Space\nat 600 quit\n");
  const TRun run = test::RunGame(game.Args() + " --timedemo " + (game.Dir() / "demo.txt").string());
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  for (const char* figure : {"frames 601", "fps ", "frame min ", "frame median ", "frame max "}) {
    EXPECT_NE(run.Output.find(figure), std::string::npos) << figure << " in\n" << run.Output;
  }
}

TEST(EndToEnd, AMalformedScriptStopsTheRunBeforeItStarts) {
  TGameFolder game;
  const std::pair<const char*, const char*> cases[] = {
      {"at 5 down Hyper\n", "line 1: unknown key 'Hyper'"},
      {"# fine\n\nat x quit\n", "line 3: frame must be"},
      {"at 3 glass 21 ..........\n", "line 1: row must be"},
      {"at 3 glass 2 ...x......\n", "line 1: a glass row"},
      {"at 1 quit\nseed 4\n", "line 2: 'seed' must come before"},
      {"at 1 quit now\n", "line 1: unexpected 'now'"},
  };
  for (auto [script, message] : cases) {
    const TRun run = game.Play(script);
    EXPECT_NE(run.ExitCode, 0) << script;
    EXPECT_NE(run.Output.find(message), std::string::npos) << run.Output;
    EXPECT_FALSE(std::filesystem::exists(game.User() / "config.ini")) << "nothing ran";
  }
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

// A classic game that ends by itself: every figure dropped where it appears until the glass is
// full, then the name "Zoe" typed into the table. Frame 1100 finds the high-score page.
std::string PlayClassicToTheTable() {
  std::string s = "seed 4242\n" + StartGame(1);
  for (int frame = 130; frame < 900; frame += 15)
    s += "at " + std::to_string(frame) + " tap Space\n";
  return s + "at 1000 type Zoe\nat 1010 tap Enter\n";
}

// Ranks 1..3 out of reach, the rest at zero: a finished game takes rank 4.
void WriteTopHeavyTable(const TGameFolder& game) {
  THighScoreTable table;
  for (auto& type : table) {
    for (int rank = 1; rank <= 10; ++rank) type[rank] = {"Old" + std::to_string(rank), 0};
    type[1].Points = 1000;
    type[2].Points = 900;
    type[3].Points = 800;
  }
  game.Write("user/highscores.dat", EncodeHighScores(table));
}

std::string ReplayFile(int rank) {
  return "user/replays/classic-" + std::string(rank < 10 ? "0" : "") + std::to_string(rank) +
         ".vzdemo";
}

TEST(Replays, EveryKeyAGameCanBePlayedWithHasANameInDemos) {
  // A key a demo cannot name would be lost from it, and the replay would go another way.
  int named = 0;
  for (int code = 1; code < 256; ++code) {
    const std::string name = KeyNameOfScanCode(code);
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(ScanCodeFromKeyName(name), code) << name;
    EXPECT_NE(ScriptKeyName(code), nullptr) << name;
  }
  EXPECT_GE(named, 100);
}

TEST(Replays, ADemoHeaderReadsBackAsItWasWritten) {
  // Values at the edges of what a header holds: generator states past 2^63, negative timers,
  // floats that need all their digits, a flip under way, keys held.
  TGameDemo demo;
  TGameStart& s = demo.Start;
  s.GameType = 4;
  s.RandomAtNewGame = 18446744073709551615ULL;
  s.RandomAfter = 10397971173154085378ULL;
  s.RotationSpeed = 0.1F;
  s.SideRepeatInterval = 170;
  s.TurnForward = 0;
  s.GameStartTime = 4294967295LL;
  s.SideTimer = -37;
  s.FadeAlpha = 243;
  s.FlipActive = 1;
  s.FlipCol = 10;
  s.FlipRow = 20;
  s.FlipAngle = 1.2345678F;
  s.FlipSavedMatrix[13] = -0.333333343F;
  demo.Held = {{57, false}, {203, true}};
  demo.Keys = "Left=A,Left Drop=Space";
  demo.EndFrame = 12345;
  demo.Score = 2147483647;
  demo.Lines = 99;
  demo.Glass.fill("..........");
  demo.Glass[19] = "12345678.1";
  const std::string text = GameDemoHeader(demo, 17);
  const TScript read = ParseScript("demo", text + "at 3 down Left\nat 4 up pad:Left\n");
  ASSERT_TRUE(read.Game.has_value());
  ASSERT_EQ(read.Events.size(), 2U);
  EXPECT_FALSE(read.Events[0].ByPad);
  EXPECT_TRUE(read.Events[1].ByPad);
  EXPECT_EQ(read.Events[1].ScanCode, 203);
  EXPECT_EQ(GameDemoHeader(*read.Game, read.Step), text);
  EXPECT_EQ(read.Game->Start.FlipAngle, s.FlipAngle);
  EXPECT_EQ(read.Game->Start.RandomAtNewGame, s.RandomAtNewGame);
  EXPECT_EQ(read.Game->Glass[19], "12345678.1");
}

TEST(Replays, AGameThatEntersATableLeavesADemoThatReplaysFromThePageAndTheCommandLine) {
  TGameFolder game;
  WriteTopHeavyTable(game);
  std::filesystem::create_directories(game.User() / "replays");
  // Stand-ins for the demos of the old entries; rank 2 has none, rank 1's is not a demo at all.
  for (int rank = 1; rank <= 10; ++rank) {
    if (rank != 2) game.Write(ReplayFile(rank), "old " + std::to_string(rank) + "\n");
  }
  const std::string script = PlayClassicToTheTable() +
                             "at 1100 dump page.json\n"
                             "at 1110 tap 4\n"
                             "at 1112 dump watching.json\n"
                             "at 2500 dump back.json\n"
                             "at 2510 tap 1\n"
                             "at 2512 dump damaged.json\n"
                             "at 2600 tap 2\n"
                             "at 2602 dump missing.json\n"
                             "at 2700 tap 4\n"
                             "at 2750 tap Esc\n"
                             "at 2752 dump escaped.json\n"
                             "at 2753 quit\n";
  const TRun run = game.Play(script);
  ASSERT_EQ(run.ExitCode, 0) << run.Output;

  // The new entry's demo sits at its rank; the old ones moved down with their entries, and the
  // one pushed out of the table is gone.
  const auto page = game.Dump("page.json");
  ASSERT_EQ(page["HighScores"][0][3]["name"], "Zoe") << page["HighScores"][0];
  const std::int32_t points = page["HighScores"][0][3]["points"];
  EXPECT_GT(points, 0);
  const std::string demo = game.Read(ReplayFile(4));
  ASSERT_EQ(demo.rfind("# Vexel Zuriz demo\ngame 1\n", 0), 0U) << demo.substr(0, 200);
  EXPECT_NE(demo.find("\nend "), std::string::npos);
  EXPECT_NE(demo.find(" " + std::to_string(points) + " "), std::string::npos);
  EXPECT_EQ(game.Read(ReplayFile(1)), "old 1\n");
  EXPECT_EQ(game.Read(ReplayFile(3)), "old 3\n");
  for (int rank = 5; rank <= 10; ++rank)
    EXPECT_EQ(game.Read(ReplayFile(rank)), "old " + std::to_string(rank - 1) + "\n");
  EXPECT_FALSE(std::filesystem::exists(game.Dir() / ReplayFile(2)));

  // Watched from the page: the game itself, marked, ranking nowhere; then the page as it was.
  const auto watching = game.Dump("watching.json");
  EXPECT_EQ(watching["MenuMode"], 0);
  EXPECT_EQ(watching["Replay"], true);
  EXPECT_EQ(watching["GameType"], 1);
  EXPECT_EQ(watching["TablePosition"], 11);
  const auto back = game.Dump("back.json");
  EXPECT_EQ(back["MenuMode"], 1);
  EXPECT_EQ(back["MenuPage"], 3);
  EXPECT_EQ(back["Replay"], false);
  EXPECT_EQ(back["HighScores"], page["HighScores"]);
  EXPECT_EQ(run.Output.find("does not reach"), std::string::npos) << run.Output;

  // A file that is no demo, and an entry without one: the page says so and stays.
  const auto damaged = game.Dump("damaged.json");
  EXPECT_EQ(damaged["MenuMode"], 1);
  EXPECT_EQ(damaged["Notice"], "This replay is damaged");
  EXPECT_NE(run.Output.find("classic-01.vzdemo"), std::string::npos) << run.Output;
  EXPECT_EQ(game.Dump("missing.json")["Notice"], "No replay of rank 2");
  // Esc while watching: back to the page.
  const auto escaped = game.Dump("escaped.json");
  EXPECT_EQ(escaped["MenuMode"], 1);
  EXPECT_EQ(escaped["MenuPage"], 3);
  EXPECT_EQ(escaped["HighScores"], page["HighScores"]);

  // The same demo checked from the command line, in a folder of its own.
  TGameFolder other;
  other.Write("demo.vzdemo", demo);
  const TRun check =
      test::RunGame(other.Args() + " --replay " + (other.Dir() / "demo.vzdemo").string());
  EXPECT_EQ(check.ExitCode, 0) << check.Output;
}

TEST(Replays, AWatchedGameRanksAtItsOwnPlaceAndEnterLeavesItsGameOver) {
  TGameFolder game;
  WriteTopHeavyTable(game);
  ASSERT_EQ(game.Play(PlayClassicToTheTable() + "at 1100 quit\n").ExitCode, 0);
  const std::string demo = game.Read(ReplayFile(4));
  const auto end = demo.find("\nend ");
  ASSERT_NE(end, std::string::npos) << demo;
  // The replay asked for at frame 60 plays its first frame at 61; its game-over screen then
  // shows for two seconds (125 frames).
  const long over = 61 + std::stol(demo.substr(end + 5)) + 40;
  auto at = [&](int later) { return "at " + std::to_string(over + later); };
  const TRun run = game.Play("at 10 tap Down\nat 20 tap Down\nat 30 tap Enter\nat 60 tap 4\n" +
                             at(0) + " dump over.json\n" + at(1) + " tap Enter\n" + at(3) +
                             " dump left.json\n" + at(4) + " quit\n");
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  const auto shown = game.Dump("over.json");
  EXPECT_EQ(shown["Replay"], true);
  EXPECT_EQ(shown["GameOver"], 1);
  EXPECT_EQ(shown["TablePosition"], 4);
  const auto left = game.Dump("left.json");
  EXPECT_EQ(left["Replay"], false);
  EXPECT_EQ(left["MenuPage"], 3);
}

TEST(Replays, AGameLaidOutByFixturesKeepsDemosThatLayThemOutAgain) {
  TGameFolder game;
  WriteTable(game);
  const std::string recorded = (game.Dir() / "run.vzdemo").string();
  const TRun run =
      game.Play(GameOverIntoTheTable() + "at 270 type Zoe\nat 280 tap Enter\nat 290 quit\n",
                "--record " + recorded);
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  // The entry's demo replays to its recorded score and glass.
  const std::string kept = game.Read(ReplayFile(3));
  EXPECT_NE(kept.find(" glass 1 1111.11111\n"), std::string::npos) << kept;
  const TRun check =
      test::RunGame(game.Args() + " --replay " + (game.Dir() / ReplayFile(3)).string());
  EXPECT_EQ(check.ExitCode, 0) << check.Output;
  // The recorded run, played again in another folder, makes the same table.
  TGameFolder other;
  WriteTable(other);
  const TRun again = test::RunGame(other.Args() + " --script " + recorded);
  ASSERT_EQ(again.ExitCode, 0) << again.Output;
  EXPECT_TRUE(other.Read("user/highscores.dat") == game.Read("user/highscores.dat"));
}

TEST(Replays, AnOldTableWithoutDemosWorksAsBefore) {
  TGameFolder game;
  WriteTable(game);
  const std::string before = game.Read("user/highscores.dat");
  // Main menu, down to "High scores", in; a digit asks for a replay nobody recorded.
  const TRun run = game.Play(
      "at 10 tap Down\nat 20 tap Down\nat 30 tap Enter\nat 60 tap 3\nat 62 dump page.json\n"
      "at 63 quit\n");
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  const auto page = game.Dump("page.json");
  EXPECT_EQ(page["MenuPage"], 3);
  EXPECT_EQ(page["Notice"], "No replay of rank 3");
  EXPECT_EQ(game.Read("user/highscores.dat"), before);
}

TEST(Replays, AnEntrysDemoLeavesUnderASafeNameSayingWhoseItIsAndOnlyKeptOnesAreListed) {
  TGameFolder game;
  SetUserDir(game.User().string());
  HighScores = THighScoreTable{};
  const struct {
    int Type, Rank;
    std::string Player, Download;
  } entries[] = {
      {1, 1, "ANNA", "classic-1-ANNA.vzdemo"},
      {2, 10, "Jean-Luc_2", "advanced-10-Jean-Luc_2.vzdemo"},
      {3, 2, "../x y\\z.", "special-2-___x_y_z_.vzdemo"},
      {4, 3, "Ren\xE9\tB", "crazy-3-Ren__B.vzdemo"},
      {1, 4, "", "classic-4-noname.vzdemo"},
  };
  for (const auto& e : entries) {
    HighScores[e.Type][e.Rank] = {e.Player, 1000 * e.Rank};
    EXPECT_EQ(ReplayDownloadName(e.Type, e.Rank), e.Download) << e.Player;
  }
  EXPECT_EQ(ReplayList(), "");
  std::filesystem::create_directories(game.User() / "replays");
  game.Write("user/replays/crazy-03.vzdemo", "demo");
  game.Write("user/replays/classic-01.vzdemo", "demo");
  const std::string user = game.User().string();
  EXPECT_EQ(ReplayList(), user +
                              "/replays/classic-01.vzdemo\tclassic-1-ANNA.vzdemo\tClassic\t1\t"
                              "ANNA\t1000\n" +
                              user +
                              "/replays/crazy-03.vzdemo\tcrazy-3-Ren__B.vzdemo\tCrazy\t3\t"
                              "Ren\xE9 B\t3000\n");
  SetUserDir("");
  HighScores = THighScoreTable{};
}

TEST(Replays, ADamagedDemoSaysSoAndNeverTouchesTheTable) {
  TGameFolder game;
  WriteTopHeavyTable(game);
  ASSERT_EQ(game.Play(PlayClassicToTheTable() + "at 1100 quit\n").ExitCode, 0);
  const std::string demo = game.Read(ReplayFile(4));
  const std::string table = game.Read("user/highscores.dat");
  ASSERT_FALSE(demo.empty());
  const auto end = demo.find("\nend ");
  ASSERT_NE(end, std::string::npos);

  // The keys after the first few lost; the recorded score changed; a header line broken; a
  // script that is not a game's demo.
  std::size_t cut = demo.find("\nat ");
  for (int line = 0; line < 6 && cut != std::string::npos; ++line)
    cut = demo.find("\nat ", cut + 1);
  ASSERT_NE(cut, std::string::npos) << demo;
  const std::string truncated = demo.substr(0, cut + 1);
  std::string changedScore = demo;
  changedScore.insert(demo.find(' ', end + 5) + 1, "1");
  std::string brokenHeader = demo;
  brokenHeader.replace(brokenHeader.find("\nsettings ") + 1, 8, "setings");
  const std::pair<std::string, const char*> cases[] = {
      {truncated, "does not reach its recorded end"},
      {changedScore, "does not reach its recorded end"},
      {brokenHeader, "unknown directive 'setings'"},
      {"seed 1\nat 5 quit\n", "not the demo of a game"},
  };
  for (const auto& [text, message] : cases) {
    game.Write("bad.vzdemo", text);
    const TRun run =
        test::RunGame(game.Args() + " --replay " + (game.Dir() / "bad.vzdemo").string());
    EXPECT_NE(run.ExitCode, 0) << message;
    EXPECT_NE(run.Output.find(message), std::string::npos) << run.Output;
  }

  // From the page: the cut demo plays, stops where it no longer matches, and the page says so.
  game.Write(ReplayFile(4), truncated);
  const TRun run = game.Play(
      "at 10 tap Down\nat 20 tap Down\nat 30 tap Enter\nat 60 tap 4\nat 800 dump page.json\n"
      "at 801 quit\n");
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  const auto page = game.Dump("page.json");
  EXPECT_EQ(page["MenuMode"], 1);
  EXPECT_EQ(page["MenuPage"], 3);
  EXPECT_NE(run.Output.find("does not reach its recorded end"), std::string::npos) << run.Output;
  EXPECT_EQ(game.Read("user/highscores.dat"), table);
}

// Runs `script` in the game's folder until the dump `file` is there, then kills the game as a crash
// would: nothing of its shutdown runs.
void PlayUntilThenKill(const TGameFolder& game, const std::string& script,
                       const std::string& file) {
  game.Write("killed.txt", script);
  game.Write("kill.sh", R"(set -u
"$1" --headless --user-dir "$2" --script "$3" >/dev/null 2>&1 &
pid=$!
for i in $(seq 1200); do [ -e "$4" ] && break; sleep 0.05; done
kill -KILL $pid
wait $pid
[ -e "$4" ]
)");
  const std::string command = "bash " + (game.Dir() / "kill.sh").string() + " " VZ_GAME_BINARY " " +
                              game.User().string() + " " + (game.Dir() / "killed.txt").string() +
                              " " + (game.Dir() / file).string();
  ASSERT_EQ(std::system(command.c_str()), 0) << file << " never came";
}

// PlayClassicToTheTable's game is over at frame 306; its drop key at this frame leaves the GAME
// OVER screen.
constexpr int kLeavesGameOver = 310;

// The classic game of PlayClassicToTheTable up to its game over, without the key that leaves it.
std::string PlayClassicToGameOver() {
  const std::string all = PlayClassicToTheTable();
  return all.substr(0, all.find("at " + std::to_string(kLeavesGameOver) + " "));
}

// A game that made the table is never lost by a close on its GAME OVER screen or in the fade
// after it: it enters the table as closing the name entry does, under the name "Anonymous", with
// its demo.
TEST(Replays, ClosingOnTheGameOverOrInItsFadeKeepsTheScoreAndItsDemo) {
  const std::pair<const char*, std::string> cases[] = {
      {"game over", "at " + std::to_string(kLeavesGameOver - 3) + " dump over.json\n" + "at " +
                        std::to_string(kLeavesGameOver - 2) + " quit\n"},
      {"fade", "at " + std::to_string(kLeavesGameOver) + " tap Enter\n" + "at " +
                   std::to_string(kLeavesGameOver + 8) + " dump over.json\n" + "at " +
                   std::to_string(kLeavesGameOver + 9) + " quit\n"},
  };
  for (const auto& [when, end] : cases) {
    SCOPED_TRACE(when);
    TGameFolder game;
    WriteTopHeavyTable(game);
    std::filesystem::create_directories(game.User() / "replays");
    game.Write(ReplayFile(4), "old 4\n");
    ASSERT_EQ(game.Play(PlayClassicToGameOver() + end).ExitCode, 0);
    const auto over = game.Dump("over.json");
    ASSERT_EQ(over["GameOver"], 1);
    ASSERT_EQ(over["MenuMode"], 0);
    const std::int32_t points = over["Score"];
    ASSERT_EQ(game.Play("at 5 dump again.json\nat 6 quit\n").ExitCode, 0);
    const auto again = game.Dump("again.json");
    EXPECT_EQ(again["HighScores"][0][3]["name"], "Anonymous");
    EXPECT_EQ(again["HighScores"][0][3]["points"], points);
    EXPECT_EQ(again["HighScores"][0][4]["name"], "Old4");
    EXPECT_EQ(game.Read(ReplayFile(5)), "old 4\n");
    const TRun check =
        test::RunGame(game.Args() + " --replay " + (game.Dir() / ReplayFile(4)).string());
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
  }
}

// highscores.dat is saved when the name entry opens (the entry named "Anonymous") and again when
// the name is confirmed: a crash after either keeps the score, with a demo that is its own.
TEST(Replays, ACrashAfterTheNameEntryOpensOrEndsKeepsTheTableAndItsDemos) {
  TGameFolder game;
  WriteTopHeavyTable(game);
  const std::string toTheEntry =
      PlayClassicToTheTable().substr(0, PlayClassicToTheTable().find("at 1000 "));
  PlayUntilThenKill(game, toTheEntry + "at 990 dump open.json\n", "open.json");
  const auto open = game.Dump("open.json");
  ASSERT_EQ(open["NameEntryActive"], 1);
  const std::int32_t points = open["HighScores"][0][3]["points"];
  auto table = DecodeHighScores(game.Read("user/highscores.dat"));
  ASSERT_TRUE(table);
  EXPECT_EQ((*table)[1][4], (THighScoreEntry{"Anonymous", points}));
  const TScript demo = ParseScript("demo", game.Read(ReplayFile(4)));
  ASSERT_TRUE(demo.Game);
  EXPECT_EQ(demo.Game->Score, points);

  WriteTopHeavyTable(game);
  std::filesystem::remove_all(game.User() / "replays");
  PlayUntilThenKill(game, PlayClassicToTheTable() + "at 1020 dump named.json\n", "named.json");
  table = DecodeHighScores(game.Read("user/highscores.dat"));
  ASSERT_TRUE(table);
  EXPECT_EQ((*table)[1][4], (THighScoreEntry{"Zoe", points}));
  EXPECT_EQ(ParseScript("demo", game.Read(ReplayFile(4))).Game->Score, points);
}

// What the options page changes is saved when the page is left, not only when the game ends.
TEST(EndToEnd, SettingsAreSavedWhenTheOptionsPageIsLeft) {
  TGameFolder game;
  game.Write("user/config.ini", "[Settings]\nSound volume=3\nMusic volume=2\n");
  // Down to "Options", in; one step up for the sound; Esc back to the main page.
  PlayUntilThenKill(game,
                    "at 10 tap Down\nat 20 tap Enter\nat 40 tap Right\nat 60 tap Esc\n"
                    "at 80 dump left.json\n",
                    "left.json");
  const auto left = game.Dump("left.json");
  ASSERT_EQ(left["MenuPage"], 0);
  ASSERT_EQ(left["SoundVolume"], 4);
  const TIniFile ini((game.User() / "config.ini").string());
  EXPECT_EQ(ini.ReadInteger("Settings", "Sound volume", -1), 4);
  EXPECT_EQ(ini.ReadInteger("Settings", "Music volume", -1), 2);
}

// A first start is not silent: the player's config.ini begins as the game's own default, with
// volumes to hear. A config.ini without them still means silence, and is not replaced.
TEST(EndToEnd, AFirstStartGetsTheDefaultSettingsWithSound) {
  TGameFolder fresh;
  ASSERT_EQ(fresh.Play("at 3 dump start.json\nat 4 quit\n").ExitCode, 0);
  const auto start = fresh.Dump("start.json");
  EXPECT_GT(start["SoundVolume"], 0);
  EXPECT_GT(start["MusicVolume"], 0);
  const TIniFile ini((fresh.User() / "config.ini").string());
  EXPECT_EQ(ini.ReadInteger("Settings", "Sound volume", -1), start["SoundVolume"]);
  EXPECT_EQ(test::ReadBytes(std::filesystem::path(VZ_GAME_DIR) / "data" / "default-config.ini")
                .substr(0, 10),
            fresh.Read("user/config.ini").substr(0, 10));

  TGameFolder own;
  own.Write("user/config.ini", "[Options]\nVSync=1\n");
  ASSERT_EQ(own.Play("at 3 dump start.json\nat 4 quit\n").ExitCode, 0);
  EXPECT_EQ(own.Dump("start.json")["SoundVolume"], 0);
  EXPECT_EQ(own.Dump("start.json")["MusicVolume"], 0);
  EXPECT_EQ(own.Read("user/config.ini").rfind("[Options]\nVSync=1\n", 0), 0U);
}

}  // namespace
}  // namespace vz
