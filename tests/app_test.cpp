// The real program, headless, end to end: what it writes, what it shows, how it fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/RecordingDevice.h"
#include "platform/TextureLoader.h"
#include "tests/GameProcess.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

using test::RunGame;
using test::TRun;

// Gives each test a directory named after the process and the test, so parallel runs do not
// collide. The player's files go under user/, while screenshots, scripts and copied trees lie
// beside it, which lets a test check that user/ stayed empty.
class GameRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vz_app_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "user");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string UserArgs() const { return "--headless --user-dir " + (dir_ / "user").string(); }
  fs::path dir_;
};

// No window size is passed, so the screenshot also pins the default view of 704 by 528.
TEST_F(GameRun, AHeadlessRunLogsItsStartUpInOrderAndShowsTheMenu) {
  const fs::path shot = dir_ / "shot.png";
  const TRun run = RunGame(UserArgs() + " --frames 60 --screenshot " + shot.string());
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  const std::string log = test::ReadBytes(dir_ / "user" / "debug.txt");
  const char* milestones[] = {"Convert pictures - done",
                              "InitD3D - done",
                              "AdapterFormat 22",
                              "TextureFormat 21",
                              "Init Vertex Buffers - done",
                              "FillVB + GetOptions - done",
                              "InitModels - done",
                              "SetupLights - done",
                              "LoadFigImages + SetAllMatrices - done",
                              "garbage - done",
                              "Many Texures + InitVBFont - done",
                              "InitDI - done",
                              "DirectSound+DirectMusic - done"};
  std::size_t at = 0;
  for (const char* line : milestones) {
    // Each search starts where the previous milestone was found, so a line that is logged too
    // early counts as missing. The "\r\n" pins the line's end: "AdapterFormat 22" does not match a
    // longer number such as 220.
    const std::size_t found = log.find(std::string(line) + "\r\n", at);
    ASSERT_NE(found, std::string::npos) << line << " missing or out of order in\n" << log;
    at = found;
  }
  EXPECT_TRUE(fs::exists(dir_ / "user" / "result.txt"));
  EXPECT_EQ(fs::file_size(dir_ / "user" / "result.txt"), 0U);
  EXPECT_NE(test::ReadBytes(dir_ / "user" / "config.ini").find("[Settings]"), std::string::npos);

  TRecordingDevice device;
  TTextureRef picture;
  // The game's own loader decodes the screenshot, with no colour key that could alter pixels.
  ASSERT_EQ(LoadTextureFromFile(device, shot.string(), FormatA8R8G8B8, kNoColorKey, &picture),
            kResultOk);
  EXPECT_EQ(picture->Width(), 704);
  EXPECT_EQ(picture->Height(), 528);
  // The menu's background covers the whole view: no clear colour shows anywhere.
  for (auto [x, y] : {std::pair{2, 2}, std::pair{352, 264}, std::pair{701, 525}}) {
    // This is the clear colour 0x0555A5 with full alpha. The points are the centre and two pixels
    // in from opposite corners: 701 is 703 - 2, and 525 is 527 - 2.
    EXPECT_NE(picture->TexelColor(x, y), 0xFF0555A5U) << x << "," << y;
  }
}

TEST_F(GameRun, AMissingDataFileStopsStartUpNamingItAndLeavesThePlayersFilesAlone) {
  // The test deletes a data file, so it works on a copy and leaves the build's tree whole for
  // other tests.
  for (const char* tree : {"data", "textures"}) {
    fs::create_directories(dir_ / "game" / tree);
    fs::copy(fs::path(VZ_GAME_DIR) / tree, dir_ / "game" / tree, fs::copy_options::recursive);
  }
  fs::remove(dir_ / "game" / "data" / "figimages" / "images.dat");
  const std::string config =
      "[Options]\nRotation Speed=1\n\n[Settings]\nSound volume=4\nMusic Number=3\n";
  // The config is there before the run and is compared byte for byte afterwards, so even a rewrite
  // with the same settings in another layout would fail.
  std::ofstream(dir_ / "user" / "config.ini", std::ios::binary) << config;

  const TRun run = RunGame(UserArgs() + " --frames 10 --data-dir " + (dir_ / "game").string());
  EXPECT_NE(run.ExitCode, 0);
  EXPECT_NE(run.Output.find("data/figimages/images.dat"), std::string::npos) << run.Output;
  // rfind with position 0 can match only at the start, so this checks that the output begins with
  // the program's name.
  EXPECT_EQ(run.Output.rfind("vexel-zuriz: ", 0), 0u) << run.Output;
  const std::string log = test::ReadBytes(dir_ / "user" / "debug.txt");
  // The two milestones bracket the failure: start-up got past the textures but never finished
  // loading the figure images.
  EXPECT_NE(log.find("InitTexturesBreakGameStates - done"), std::string::npos);
  EXPECT_EQ(log.find("LoadFigImages + SetAllMatrices - done"), std::string::npos) << log;
  EXPECT_EQ(test::ReadBytes(dir_ / "user" / "config.ini"), config);
  // Only these names are allowed, so a high-score file written by the failed run would be caught.
  for (const auto& entry : fs::directory_iterator(dir_ / "user")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "config.ini" || name == "debug.txt" || name == "result.txt") << name;
  }
}

// The program copied alone, without its data tree, says where it looked and how to point at it,
// before it opens a window or writes anything.
TEST_F(GameRun, ACopyWithoutItsDataTreeNamesTheFoldersItSearchedAndDataDir) {
  // The bin folder matters: the second place searched is share/vexel-zuriz beside it, here
  // portable/share/vexel-zuriz.
  const fs::path copy = dir_ / "portable" / "bin" / "vexel-zuriz";
  fs::create_directories(copy.parent_path());
  fs::copy_file(VZ_GAME_BINARY, copy);
  const TRun run = test::RunProgram(copy.string(), UserArgs() + " --frames 2");
  EXPECT_EQ(run.ExitCode, 1) << run.Output;
  EXPECT_EQ(run.Output.rfind("vexel-zuriz: ", 0), 0u) << run.Output;
  for (const fs::path& looked : {copy.parent_path(), dir_ / "portable" / "share" / "vexel-zuriz"})
    EXPECT_NE(run.Output.find(looked.string()), std::string::npos) << looked << "\n" << run.Output;
  EXPECT_NE(run.Output.find("--data-dir"), std::string::npos) << run.Output;
  EXPECT_TRUE(fs::is_empty(dir_ / "user"));
}

// Neither call passes UserArgs, so both options must answer and exit without being given a user
// folder or --headless.
TEST_F(GameRun, HelpAndVersionAnswerAndBadArgumentsAreRefused) {
  const TRun help = RunGame("--help");
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Output.find("--headless"), std::string::npos);
  const TRun version = RunGame("--version");
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_NE(version.Output.find("Vexel Zuriz"), std::string::npos);
}

TEST_F(GameRun, BadArgumentsAreRefusedWithExitCode2AndAPlainMessageBeforeAnythingRuns) {
  struct TCase {
    std::string Args, Says;
  };
  // This folder is never created; the check at the end proves that a refused --record or
  // --screenshot did not create it either.
  const std::string missing = (dir_ / "no-such-folder").string();
  // Many values lie just outside their range: 1001 where 1000 is the most, 16385 against 16384,
  // and 4294967296, which is 2^32 and one more than 32 unsigned bits hold. The shell turns '' into
  // a real but empty argument.
  const TCase cases[] = {
      {"--frames 0", "--frames: takes a whole number 1 or more"},
      {"--frames -3", "1 or more"},
      {"--frames abc", "1 or more"},
      {"--fixed-step 1001", "from 1 to 1000"},
      {"--game 5", "from 1 to 4"},
      {"--seed -1", "0 or more"},
      {"--clock-start 4294967296", "from 0 to 4294967295"},
      {"--window 10x10", "--window takes WIDTHxHEIGHT, from 64x48 up to 16384x16384"},
      {"--window 16385x600", "from 64x48 up to 16384x16384"},
      {"--no-such-option", "--no-such-option"},
      {"--frames", "--frames"},
      {"--user-dir ''", "--user-dir: needs a value"},
      {"--script ''", "--script: needs a value"},
      {"--record " + missing + "/demo.txt", "the folder " + missing + " does not exist"},
      {"--screenshot " + missing + "/shot.png", "the folder " + missing + " does not exist"},
      {"--no-such-option " + std::string(5000, 'x'), "xxx..."},
  };
  for (const TCase& c : cases) {
    // A run that is not refused ends by itself.
    const bool framed = c.Args.find("--frames") != std::string::npos;
    // "--seed -1" runs as "--frames 2 --seed -1", while "--frames 0" gets no second --frames that
    // could hide the bad one.
    const TRun run = RunGame(UserArgs() + (framed ? " " : " --frames 2 ") + c.Args);
    EXPECT_EQ(run.ExitCode, 2) << c.Args << "\n" << run.Output;
    EXPECT_EQ(run.Output.rfind("vexel-zuriz: ", 0), 0u) << run.Output;
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << c.Args << "\n" << run.Output;
    // Limits must appear as whole numbers; 0.000000 is how std::to_string prints a zero double.
    EXPECT_EQ(run.Output.find("0.000000"), std::string::npos) << run.Output;
    // The option of 5000 letters must therefore be shortened in the message, not echoed in full.
    EXPECT_LT(run.Output.size(), 1000u) << c.Args;
    // Refused before start-up: nothing written into the player's folder.
    EXPECT_TRUE(fs::is_empty(dir_ / "user")) << c.Args;
  }
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(GameRun, ScriptsThatAreNoFileOrTooLargeAreRefusedWithAShortMessage) {
  struct TCase {
    std::string Script, Says;
  };
  const fs::path script = dir_ / "script.txt";
  const std::string huge = "at 0 tap " + std::string(1 << 20, 'Q') + "\n";
  const TCase cases[] = {
      {"/dev/zero", "/dev/zero: not a regular file"},
      {dir_.string(), dir_.string() + ": not a regular file"},
      {"huge-line", script.string() + ", line 1: unknown key 'QQQ"},
      {"too-large", script.string() + ": larger than 16 MiB, the most the game reads of one file"},
  };
  for (const TCase& c : cases) {
    std::string path = c.Script;
    // "huge-line" and "too-large" are labels, not paths: each has its content written to
    // script.txt just before the run. The other cases are passed as they stand. /dev/zero never
    // ends, so it has to be refused by its type, not by reading it through.
    if (c.Script == "huge-line") {
      test::WriteBytes(script, huge);
      path = script.string();
    } else if (c.Script == "too-large") {
      // (16 << 20) + 1 is 16777217 bytes, one more than the limit.
      test::WriteBytes(script, std::string((16 << 20) + 1, '#'));
      path = script.string();
    }
    const TRun run = RunGame(UserArgs() + " --script " + path);
    EXPECT_EQ(run.ExitCode, 2) << c.Script << "\n" << run.Output.substr(0, 500);
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output.substr(0, 500);
    EXPECT_LT(run.Output.size(), 1000u) << c.Script;
  }
}

TEST_F(GameRun, AHighScoreFileThatIsAFifoStopsStartUpNamingItAndIsLeftAsItWas) {
  const fs::path scores = dir_ / "user" / "highscores.dat";
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  // The game has to notice the file's type without such an open, or this test would hang.
  ASSERT_EQ(mkfifo(scores.c_str(), 0600), 0);
  const TRun run = RunGame(UserArgs() + " --frames 10");
  EXPECT_NE(run.ExitCode, 0);
  EXPECT_NE(run.Output.find(scores.string() + ": not a regular file"), std::string::npos)
      << run.Output;
  // Start-up must not have replaced the FIFO with a fresh score file.
  EXPECT_TRUE(fs::is_fifo(scores));
}

// Closing the terminal or logging out sends SIGHUP: the game ends as SIGTERM ends it, saving the
// player's files, and exits normally.
TEST_F(GameRun, HangingUpClosesTheGameLikeSigtermAndSavesThePlayersFiles) {
  // The game keeps ignoring hang-ups when it was started ignoring them (under nohup): so that the
  // test means the same however it was started, the game starts with hang-ups on.
  const auto before = std::signal(SIGHUP, SIG_DFL);
  for (const std::string signal : {"TERM", "HUP"}) {
    SCOPED_TRACE(signal);
    // Emptied for each signal: otherwise the first round's debug.txt would make the script think
    // the second game is ready, and its saved files would satisfy the checks below.
    fs::remove_all(dir_ / "user");
    fs::create_directories(dir_ / "user");
    const std::string user = (dir_ / "user").string();
    // The script runs the game in the background to learn its process id, then polls up to 1200
    // times at 0.1 s, about two minutes, for the last start-up milestone before it sends the
    // signal. The frame count is so large that the game should not end by itself first. A game
    // killed by the signal would make wait return 128 plus its number, 143 for TERM or 129 for
    // HUP, so 0 means it closed normally.
    test::WriteBytes(dir_ / "close.sh", R"(set -u
user=$1 signal=$2 game=$3
"$game" --headless --fixed-step 16 --frames 100000000 --user-dir "$user" >/dev/null 2>&1 &
pid=$!
for i in $(seq 1200); do
  grep -q "DirectSound+DirectMusic - done" "$user/debug.txt" 2>/dev/null && break
  sleep 0.1
done
kill -"$signal" $pid
wait $pid
echo $?
)");
    FILE* pipe = popen(
        ("bash " + (dir_ / "close.sh").string() + " " + user + " " + signal + " " VZ_GAME_BINARY)
            .c_str(),
        "r");
    ASSERT_NE(pipe, nullptr);
    char line[32] = {};
    // The game's own output goes to /dev/null, so the line read here is the exit code the script
    // echoes.
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(line), "0\n");
    EXPECT_TRUE(fs::exists(dir_ / "user" / "config.ini"));
    EXPECT_TRUE(fs::exists(dir_ / "user" / "highscores.dat"));
  }
  // Puts back the earlier handling, since signal settings belong to the whole process and later
  // tests share it.
  std::signal(SIGHUP, before);
}

// A save killed half-way leaves its temporary file (the file's name, the game's mark and six
// characters) beside the player's file: start-up removes exactly those, and nothing that only
// looks like one: a player's copy, a damaged file kept aside, a demo.
TEST_F(GameRun, StartUpRemovesTheTemporaryFilesOfASaveKilledHalfWay) {
  const fs::path user = dir_ / "user";
  fs::create_directories(user / "replays");
  const std::string mark = ".vexel-zuriz-save-";
  // Each suffix is exactly six letters or digits, so even words such as "backup" and "staged"
  // count. The last name shows that replays/ is searched too.
  const std::string leftovers[] = {
      "config.ini" + mark + "a1B2c3", "highscores.dat" + mark + "ZZ09zz",
      "highscores.dat" + mark + "backup", "replays/crazy-07.vzdemo" + mark + "staged"};
  // Each of these misses the pattern somewhere: no mark, seven characters instead of six, a '-'
  // among the six, or a base name that is not one of the game's files. The last two are ordinary
  // player files.
  const std::string kept[] = {"config.ini.backup",
                              "config.ini.a1B2c3",
                              "highscores.dat.damaged",
                              "config.ini" + mark + "a1B2c3d",
                              "highscores.dat" + mark + "a1-2c3",
                              "notes.txt" + mark + "a1B2c3",
                              "replays/crazy-07.vzdemo",
                              "config.ini"};
  for (const std::string& name : leftovers) test::WriteBytes(user / name, "half");
  for (const std::string& name : kept) test::WriteBytes(user / name, "[Settings]\n");
  // The name fits the pattern, with DIRabc as its six characters, but it is a directory, and only
  // files may be removed.
  fs::create_directories(user / ("highscores.dat" + mark + "DIRabc"));

  const TRun run = RunGame(UserArgs() + " --frames 2");
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(user / name)) << name;
  // Only existence is checked, because the run may save config.ini anew.
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(user / name)) << name;
  EXPECT_TRUE(fs::is_directory(user / ("highscores.dat" + mark + "DIRabc")));
}

}  // namespace
}  // namespace vz
