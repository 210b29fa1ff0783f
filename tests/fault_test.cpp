// Faults from outside, with the real program headless: damaged data files at start-up, a user
// folder that cannot take the files at shutdown, a save killed half-way, a second copy of the
// game on the same folder. Whatever happens, the player's config.ini and highscores.dat are never
// damaged, and every demo kept stays with its entry.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/ReplayFiles.h"
#include "app/Script.h"
#include "app/Settings.h"
#include "audio/Music.h"
#include "audio/Sound.h"
#include "menu/Menu.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/GameProcess.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

using test::RunGame;
using test::TRun;

bool SanitizerSpoke(const std::string& output) {
  return output.find("Sanitizer") != std::string::npos ||
         output.find("runtime error:") != std::string::npos;
}

// What a damaged file does to a run.
enum class TOutcome {
  Stops,   // start-up ends with a message naming the file; exit code 1
  Warns,   // the game runs without it and names it on standard error
  Silent,  // the damage cannot be seen, or the file is read as far as it goes
};

enum class TDamage { Missing, Truncated, Corrupt };

const char* DamageName(TDamage d) {
  return d == TDamage::Missing ? "missing" : d == TDamage::Truncated ? "truncated" : "corrupt";
}

// A game folder holding a copy of the data tree, damaged one file at a time, and a user folder
// whose config.ini and highscores.dat are the ones an undamaged run leaves.
class DataFaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("vz_faults_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* tree : {"data", "textures", "sounds", "music"}) {
      fs::create_directories(root_ / "game" / tree);
      fs::copy(fs::path(VZ_GAME_DIR) / tree, root_ / "game" / tree, fs::copy_options::recursive);
    }
    fs::create_directories(root_ / "user");
    test::WriteBytes(root_ / "user" / "config.ini", "[Settings]\nSound volume=4\nMusic volume=3\n");
    THighScoreTable table;
    for (auto& type : table) {
      for (int rank = 1; rank <= 10; ++rank)
        type[rank] = {"Ann" + std::to_string(rank), 1000 - rank};
    }
    test::WriteBytes(root_ / "user" / "highscores.dat", EncodeHighScores(table));
    // One clean run puts both files in the game's own layout; every later run must leave them so.
    const TRun first = Run();
    config_ = test::ReadBytes(root_ / "user" / "config.ini");
    scores_ = test::ReadBytes(root_ / "user" / "highscores.dat");
    // The player's lines stay as written; the game adds the settings it keeps.
    if (first.ExitCode != 0) {
      setUpError_ = "the undamaged run failed: " + first.Output;
    } else if (config_.find("Music volume=3") == std::string::npos ||
               config_.find("Brick Quality = 2") == std::string::npos) {
      setUpError_ = "the undamaged run left this config.ini:\n" + config_;
    }
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }
  // A set-up that went wrong fails every test (an assertion in the suite's set-up would only have
  // them reported as skipped).
  void SetUp() override { ASSERT_TRUE(setUpError_.empty()) << setUpError_; }

  // One frame of the menu, or the key script `script` (a file in the game folder).
  static TRun Run(const std::string& script = "") {
    const std::string run = script.empty() ? "--frames 1" : "--fixed-step 16 --script " + script;
    return RunGame("--headless --window 320x240 " + run + " --data-dir " +
                   (root_ / "game").string() + " --user-dir " + (root_ / "user").string());
  }

  // Damages `file` (relative to the game folder), runs the game, puts the file back, and checks
  // the run against what is expected of it. config.ini comes back as it was, but for the theme
  // that played, saved as "Music Number" (0 in an undamaged run).
  static void Check(const std::string& file, TDamage damage, TOutcome expected,
                    const std::string& alsoRemove = "", int playedTheme = 0,
                    const std::string& script = "") {
    SCOPED_TRACE(file + " " + DamageName(damage));
    const fs::path path = root_ / "game" / file;
    const std::string original = test::ReadBytes(path);
    ASSERT_FALSE(original.empty());
    switch (damage) {
      case TDamage::Missing:
        fs::remove(path);
        break;
      case TDamage::Truncated:
        test::WriteBytes(path, original.substr(0, original.size() / 2));
        break;
      case TDamage::Corrupt: {
        // The head of the file, where every format keeps what describes the rest, is overwritten.
        std::string bad = original;
        for (std::size_t i = 0; i < std::min<std::size_t>(bad.size(), 48); ++i)
          bad[i] = static_cast<char>("\xA5\x13\x7F\xC8"[i % 4]);
        test::WriteBytes(path, bad);
        break;
      }
    }
    std::string removed;
    if (!alsoRemove.empty()) {
      removed = test::ReadBytes(root_ / "game" / alsoRemove);
      fs::remove(root_ / "game" / alsoRemove);
    }

    const TRun run = Run(script);

    test::WriteBytes(path, original);
    if (!alsoRemove.empty()) test::WriteBytes(root_ / "game" / alsoRemove, removed);
    EXPECT_FALSE(SanitizerSpoke(run.Output)) << run.Output;
    const bool named = run.Output.find(file) != std::string::npos;
    switch (expected) {
      case TOutcome::Stops:
        EXPECT_EQ(run.ExitCode, 1) << run.Output;
        EXPECT_TRUE(named) << run.Output;
        break;
      case TOutcome::Warns:
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
        EXPECT_TRUE(named) << run.Output;
        break;
      case TOutcome::Silent:
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
        break;
    }
    std::string config = config_;
    const std::string theme = "Music Number = ";
    config.replace(config.find(theme + "0"), theme.size() + 1, theme + std::to_string(playedTheme));
    EXPECT_EQ(test::ReadBytes(root_ / "user" / "config.ini"), config);
    test::WriteBytes(root_ / "user" / "config.ini", config_);  // the next run starts as this one
    EXPECT_EQ(test::ReadBytes(root_ / "user" / "highscores.dat"), scores_);
    for (const auto& entry : fs::directory_iterator(root_ / "user")) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "config.ini" || name == "highscores.dat" || name == "debug.txt" ||
                  name == "result.txt")
          << name;
    }
  }

  // The files of one folder of the data tree, relative to the game folder.
  static std::vector<std::string> Files(const std::string& folder,
                                        const std::function<bool(const std::string&)>& keep) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "game" / folder)) {
      const std::string rel = fs::relative(entry.path(), root_ / "game").string();
      if (entry.is_regular_file() && keep(rel)) files.push_back(rel);
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  static inline fs::path root_;
  static inline std::string config_, scores_, setUpError_;
};

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool IsGameBackground(const std::string& file) {
  return file.find("textures/background.") == 0 || file.find("textures/bkgrgame") == 0;
}

TEST_F(DataFaults, AnyDamagedRuleModelOrFontFileStopsStartUpNamingIt) {
  // The first start's settings are read only when the player has no config.ini.
  const auto files =
      Files("data", [](const std::string& f) { return f != "data/default-config.ini"; });
  ASSERT_EQ(files.size(), 12U);
  for (const std::string& file : files) {
    // A model file cut short reads its missing numbers as 0: the model loads, partly.
    const bool model = file.find("data/models/brick_") == 0 || file.find("data/models/glass_") == 0;
    for (TDamage damage : {TDamage::Missing, TDamage::Truncated, TDamage::Corrupt}) {
      const bool partial = model && EndsWith(file, ".txt") && damage == TDamage::Truncated;
      Check(file, damage, partial ? TOutcome::Silent : TOutcome::Stops);
    }
  }
}

// A picture is loaded when its screen first shows, so the runs here show them all: the game type
// page, the options page, and a game that is paused, asked to be left, and ends.
constexpr const char* kPictureTour = R"(at 30 tap Enter
at 70 tap Esc
at 100 tap Down
at 110 tap Enter
at 150 tap Esc
at 180 tap Up
at 190 tap Enter
at 220 tap Enter
at 310 tap P
at 350 tap P
at 380 tap Esc
at 420 tap N
at 455 glass 20 1234567.12
at 455 glass 19 1234567.12
at 455 glass 18 1234567.12
at 460 tap Space
at 480 quit
)";

TEST_F(DataFaults, ADamagedPictureIsNamedAndItsQuadDrawnPlain) {
  const auto files = Files("textures", [](const std::string& f) { return !IsGameBackground(f); });
  ASSERT_GE(files.size(), 25U);
  const std::string tour = (root_ / "game" / "picture-tour.txt").string();
  test::WriteBytes(tour, kPictureTour);
  for (const std::string& file : files) Check(file, TDamage::Missing, TOutcome::Warns, "", 0, tour);
  Check("textures/pause.bmp", TDamage::Truncated, TOutcome::Warns, "", 0, tour);
  Check("textures/pause.bmp", TDamage::Corrupt, TOutcome::Warns, "", 0, tour);
  // A TGA has no length to check against: cut short, its missing rows load blank.
  Check("textures/effect2.tga", TDamage::Truncated, TOutcome::Silent, "", 0, tour);
  Check("textures/effect2.tga", TDamage::Corrupt, TOutcome::Warns, "", 0, tour);
}

TEST_F(DataFaults, ABackgroundIsMadeAgainFromItsJpegAndABadJpegStopsStartUp) {
  for (const char* name : {"background", "bkgrgame", "bkgrgame2", "bkgrgame3", "bkgrgame4"}) {
    const std::string bitmap = std::string("textures/") + name + ".bmp";
    const std::string jpeg = std::string("textures/") + name + ".jpg";
    Check(bitmap, TDamage::Missing, TOutcome::Silent);
    EXPECT_TRUE(fs::exists(root_ / "game" / bitmap));
    for (TDamage damage : {TDamage::Missing, TDamage::Truncated, TDamage::Corrupt}) {
      // A JPEG cut short decodes as far as it goes; the rest of the picture is grey.
      Check(jpeg, damage, damage == TDamage::Truncated ? TOutcome::Silent : TOutcome::Stops,
            bitmap);
    }
  }
}

TEST_F(DataFaults, ADamagedSoundIsNamedAndTheGamePlaysOn) {
  const auto files = Files("sounds", [](const std::string&) { return true; });
  ASSERT_EQ(files.size(), 20U);
  for (const std::string& file : files) Check(file, TDamage::Missing, TOutcome::Warns);
  for (const char* file : {"sounds/menumove.wav", "sounds/excellent.wav"}) {
    Check(file, TDamage::Truncated, TOutcome::Warns);
    Check(file, TDamage::Corrupt, TOutcome::Warns);
  }
}

// Music never keeps a player out of the game: the start theme (theme 1, as config.ini has no
// "Music Number") is skipped like any other, and a theme cut short is not played at all.
TEST_F(DataFaults, ADamagedThemeIsNamedAndSkippedEvenAtTheStart) {
  const auto files = Files("music", [](const std::string&) { return true; });
  ASSERT_EQ(files.size(), 12U);
  for (const std::string& file : files) {
    Check(file, TDamage::Missing, TOutcome::Warns, "", file == "music/theme1.mid" ? 1 : 0);
  }
  for (TDamage damage : {TDamage::Truncated, TDamage::Corrupt}) {
    Check("music/theme1.mid", damage, TOutcome::Warns, "", 1);  // theme 2 plays in its place
    Check("music/theme7.mid", damage, TOutcome::Warns);
  }
}

// The player closes the game (SIGTERM, as a desktop session does) after the user folder has gone
// read-only or full. The folder is a small file system of its own, mounted in a user namespace,
// so the test needs no privileges and works the same for root.
class ShutdownFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "unshare cannot make a user namespace here";
    dir_ = fs::temp_directory_path() /
           ("vz_shutdown_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    for (const char* sub : {"user", "seed", "out"}) fs::create_directories(dir_ / sub);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the game in the mounted user folder until start-up is done, applies `fault`, closes the
  // game and collects the folder's files into out/. The game's exit code.
  int Close(const std::string& fault) {
    test::WriteBytes(dir_ / "close.sh", R"(set -u
user=$1 seed=$2 out=$3 fault=$4 game=$5
mount -t tmpfs -o size=1m tmpfs "$user" || exit 90
cp "$seed"/* "$user"/
"$game" --headless --window 320x240 --fixed-step 16 --frames 100000000 --user-dir "$user" \
  > "$out/output.txt" 2>&1 &
pid=$!
for i in $(seq 1200); do
  grep -q "DirectSound+DirectMusic - done" "$user/debug.txt" 2>/dev/null && break
  sleep 0.1
done
case $fault in
  readonly) mount -o remount,ro "$user" ;;
  full) cat /dev/zero > "$user/filler" 2>/dev/null ;;
esac
kill -TERM $pid
wait $pid
echo $? > "$out/exit"
cp "$user/config.ini" "$user/highscores.dat" "$out/"
ls "$user" > "$out/listing"
)");
    const std::string command = "unshare -rm bash " + (dir_ / "close.sh").string() + " " +
                                (dir_ / "user").string() + " " + (dir_ / "seed").string() + " " +
                                (dir_ / "out").string() + " " + fault + " " VZ_GAME_BINARY;
    EXPECT_EQ(std::system(command.c_str()), 0);
    return std::stoi("0" + test::ReadBytes(dir_ / "out" / "exit"));
  }
  std::string Out(const std::string& name) const { return test::ReadBytes(dir_ / "out" / name); }

  fs::path dir_;
};

TEST_F(ShutdownFaults, AFolderThatCannotTakeTheFilesKeepsTheOldOnesAndTheErrorIsReported) {
  // Old files the game would write differently: its own layout, and a score with a leading zero.
  const std::string config = "[Settings]\nSound volume=4\n";
  THighScoreTable table;
  table[2][1] = {"Bea", 4321};
  std::string scores = EncodeHighScores(table);
  const auto masked = [](char c) {
    return static_cast<char>(static_cast<std::uint8_t>(c) ^ RankMask[1]);
  };
  scores.insert(scores.find(std::string{masked('B'), masked('e'), masked('a'), masked('\xff')}) + 4,
                1, masked('0'));
  struct Case {
    const char* fault;
    const char* error;  // empty: the files are replaced
  };
  for (const Case c : {Case{"none", ""}, Case{"readonly", "Read-only file system"},
                       Case{"full", "No space left on device"}}) {
    SCOPED_TRACE(c.fault);
    test::WriteBytes(dir_ / "seed" / "config.ini", config);
    test::WriteBytes(dir_ / "seed" / "highscores.dat", scores);
    const int exitCode = Close(c.fault);
    const std::string output = Out("output.txt");
    EXPECT_FALSE(SanitizerSpoke(output)) << output;
    if (*c.error == 0) {
      EXPECT_EQ(exitCode, 0) << output;
      EXPECT_NE(Out("config.ini"), config);
      EXPECT_EQ(Out("highscores.dat"), EncodeHighScores(table));
      continue;
    }
    EXPECT_EQ(exitCode, 1) << output;
    EXPECT_EQ(Out("config.ini"), config);
    EXPECT_EQ(Out("highscores.dat"), scores);
    for (const char* file : {"config.ini", "highscores.dat"}) {
      EXPECT_NE(output.find(std::string(file) + ": cannot"), std::string::npos) << output;
    }
    EXPECT_NE(output.find(c.error), std::string::npos) << output;
    // No half-written temporary file is left behind.
    EXPECT_EQ(Out("listing").find(".ini."), std::string::npos) << Out("listing");
    EXPECT_EQ(Out("listing").find(".dat."), std::string::npos) << Out("listing");
  }
}

// The demo of a game of `type` that scored `points`: as much of one as a reader checks.
std::string DemoOf(int type, std::int32_t points) {
  TGameDemo demo;
  demo.Start.GameType = type;
  demo.EndFrame = 100;
  demo.Score = points;
  demo.Keys = "Left=Left";
  demo.Glass.fill("..........");
  return GameDemoHeader(demo, 16);
}

// A saver killed at many points of its saves: each time, config.ini is the old file or the new
// one, whole; highscores.dat reads whole, each of its entries has its own demo or none, and the
// next start-up clears every file a save left half-way.
TEST(KilledSave, LeavesWholeFilesAndEveryDemoWithItsEntry) {
  const fs::path dir = fs::temp_directory_path() / ("vz_killed_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  SetUserDir(dir.string());
  constexpr int kType = 2;
  // The settings take turns; the table of kType takes a new entry at each save, a demo with it,
  // and then the entry's name, as a game over and its name entry do.
  auto saveSettings = [&](int version) {
    SoundEffects.Volume = version == 0 ? 2 : 8;
    WriteSettings();
  };
  auto enter = [&](std::mt19937& random) {
    auto& t = HighScores[kType];
    int rank = 1 + static_cast<int>(random() % kHighScoreRanks);
    if (rank > 1 && t[rank - 1].Points - t[rank].Points < 2) rank = 1;
    const std::int32_t points =
        rank == 1 ? t[1].Points + 1000 : t[rank].Points + (t[rank - 1].Points - t[rank].Points) / 2;
    for (int r = kHighScoreRanks; r > rank; --r) t[r] = t[r - 1];
    t[rank] = {"", points};
    THighScoreTable saved = HighScores;
    saved[kType][rank].PlayerName = "Anonymous";
    SaveNewEntry(kType, rank, DemoOf(kType, points), saved);
    t[rank].PlayerName = "P" + std::to_string(points);
    SaveHighScores();
  };
  std::string configs[2];
  for (int version : {1, 0}) {
    saveSettings(version);
    configs[version] = test::ReadBytes(dir / "config.ini");
  }
  ASSERT_NE(configs[0], configs[1]);
  HighScores = THighScoreTable{};
  fs::create_directories(dir / "replays");
  for (int rank = 1; rank <= kHighScoreRanks; ++rank) {
    HighScores[kType][rank] = {"Start", 1000000 * (kHighScoreRanks + 1 - rank)};
    WriteFileAtomically(ReplayPath(kType, rank), DemoOf(kType, HighScores[kType][rank].Points));
  }
  SaveHighScores();
  // Every file of the user folder, replays/ too.
  auto files = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), dir).string());
    return names;
  };
  const std::set<std::string> before = files();

  // The kills are spread over two save times, measured here (sanitizers make saves slower).
  std::mt19937 timingRandom(1);
  const auto timing = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) {
    saveSettings(i % 2);
    enter(timingRandom);
  }
  const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - timing) /
                        10;
  const auto spread = static_cast<unsigned>(std::max<long>(2 * saveTime.count(), 100));

  std::mt19937 random(2024);
  int interrupted = 0;  // kills that left a save's file behind: they landed inside a save
  int demos = 0;
  constexpr int kKills = 300;
  for (int kill = 0; kill < kKills; ++kill) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const unsigned childSeed = random();
    const pid_t saver = fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      // Goes on from what the last one left on disk. After a first round (the fresh process's
      // memory is copied as it is touched), tell the parent the saves are under way, so that the
      // kill's delay is counted from there.
      std::mt19937 mine(childSeed);
      LoadHighScores();
      saveSettings(1);
      saveSettings(0);
      const char go = 1;
      if (write(ready[1], &go, 1) != 1) _exit(1);
      for (int version = 1;; version ^= 1) {
        saveSettings(version);
        enter(mine);
      }
    }
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    close(ready[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % spread));
    ::kill(saver, SIGKILL);
    int status = 0;
    waitpid(saver, &status, 0);
    const std::string config = test::ReadBytes(dir / "config.ini");
    ASSERT_TRUE(config == configs[0] || config == configs[1]) << "kill " << kill << ":\n" << config;
    const auto table = DecodeHighScores(test::ReadBytes(dir / "highscores.dat"));
    ASSERT_TRUE(table) << "kill " << kill;
    for (int rank = 1; rank <= kHighScoreRanks; ++rank) {
      const auto demo = ReadReplay(kType, rank);
      if (!demo) continue;
      ++demos;
      const TScript read = ParseScript("demo", *demo);
      ASSERT_TRUE(read.Game) << "kill " << kill;
      ASSERT_EQ(read.Game->Score, (*table)[kType][rank].Points)
          << "kill " << kill << ", rank " << rank;
    }
    // A start-up clears what a save left half-way, and only that.
    const std::set<std::string> left = files();
    RemoveSaveLeftovers(ConfigPath());
    RemoveSaveLeftovers(HighScoresPath());
    for (int rank = 1; rank <= kHighScoreRanks; ++rank)
      RemoveSaveLeftovers(ReplayPath(kType, rank));
    const std::set<std::string> cleared = files();
    for (const std::string& name : cleared)
      ASSERT_TRUE(before.count(name) == 1) << "kill " << kill << " left " << name;
    interrupted += left != cleared ? 1 : 0;
  }
  std::printf("%d of %d kills landed inside a save; %d demos kept\n", interrupted, kKills, demos);
  EXPECT_GT(interrupted, kKills / 10) << "the kills should land inside saves";
  // How many demos survive depends on how fast the saves run (the sanitizers' build kept about
  // half as many as the normal one): enough that the kills met demos being saved, not a share.
  EXPECT_GT(demos, kKills) << "the kills should meet saves of demos";
  SetUserDir("");
  fs::remove_all(dir);
}

// A second copy of the game started on the same user folder while the first one saves: its
// start-up clean-up never takes the first one's save from under it.
TEST(SecondCopy, NeverClearsAwayASaveInProgress) {
  const fs::path dir = fs::temp_directory_path() / ("vz_second_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "highscores.dat").string();
  const std::string big(std::size_t{4} << 20, 'x');  // long enough to be caught half-way
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    try {
      for (int i = 0; i < 40; ++i) WriteFileAtomically(path, big);
    } catch (const InOutError&) {
      _exit(1);
    }
    _exit(0);
  }
  int cleanUps = 0, status = 0;
  while (waitpid(first, &status, WNOHANG) == 0) {
    RemoveSaveLeftovers(path);
    ++cleanUps;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "a save of the first copy failed; " << cleanUps << " clean-ups ran meanwhile";
  EXPECT_EQ(test::ReadBytes(dir / "highscores.dat"), big);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vz
