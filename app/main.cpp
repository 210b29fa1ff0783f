// Process entry: the command line, the game and user folders, then the main window's run.
#include <CLI/CLI.hpp>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/MainWindow.h"
#include "app/ReplayFiles.h"
#include "app/Settings.h"
#include "game/HighScores.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Paths.h"
#include "platform/ProcessEnd.h"
#include "platform/Terminal.h"

namespace {

namespace fs = std::filesystem;

// The folder of the running executable: the game directory with the data tree beside it.
fs::path ExecutableDir(const char* argv0) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.parent_path();
  return fs::absolute(argv0, ec).parent_path();
}

// A whole number from lo to hi, refused with the range in plain figures (CLI11's own range
// checks print their bounds as doubles).
CLI::Validator WholeNumber(std::int64_t lo, std::int64_t hi) {
  const std::string range = hi == INT64_MAX
                                ? std::to_string(lo) + " or more"
                                : "from " + std::to_string(lo) + " to " + std::to_string(hi);
  return CLI::Validator(
      [lo, hi, range](const std::string& text) -> std::string {
        std::int64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [last, ec] = std::from_chars(text.data(), end, value);
        if (ec != std::errc() || last != end || value < lo || value > hi) {
          return "takes a whole number " + range;
        }
        return {};
      },
      range);
}

// An option naming a file or folder: an empty value would quietly mean the default.
const CLI::Validator kNotEmpty(
    [](const std::string& text) -> std::string {
      return text.empty() ? "needs a value, not an empty one" : "";
    },
    "");

// Closing the terminal or logging out of the desktop hangs the game up: it ends the way SIGTERM
// ends it (a quit event that saves the player's files), not killed on the spot.
void HangUp(int) { std::raise(SIGTERM); }

// The whole run: the command line, the folders, the game.
int RunGame(int argc, char** argv) {
  vz::PadHeapGrowth();
  vz::TRunOptions run;
  std::string dataDir, userDir;
  std::int64_t seed = -1, fixedStep = -1, frames = -1;

  CLI::App app{"Vexel Zuriz - a 3D falling-block puzzle game", "vexel-zuriz"};
  app.set_version_flag("--version", std::string("Vexel Zuriz ") + VZ_VERSION);
  app.add_flag("--headless", run.Headless, "Run without showing a window or using a sound device");
  app.add_option("--data-dir", dataDir,
                 "Folder of the game's data (default: the executable's folder, else "
                 "../share/vexel-zuriz beside it)");
  app.add_option("--user-dir", userDir,
                 "One folder for config.ini, highscores.dat, debug.txt and result.txt");
  app.add_option("--seed", seed, "Seed of the random generator (default: the clock)")
      ->check(WholeNumber(0, INT64_MAX));
  app.add_option("--fixed-step", fixedStep,
                 "Run on a virtual clock advancing MS milliseconds per frame")
      ->check(WholeNumber(1, 1000));
  app.add_option("--frames", frames, "Shut down normally after N frames")
      ->check(WholeNumber(1, INT64_MAX));
  app.add_option("--screenshot", run.Screenshot, "Write the last frame as a PNG file at the end");
  std::string timeDemo, windowSize;
  app.add_option("--window", windowSize,
                 "The window's size inside its frame, WIDTHxHEIGHT from 64x48 up to "
                 "16384x16384 (default 704x528)");
  std::int64_t clockStart = -1;
  app.add_option("--script", run.Script,
                 "Run the key script FILE (a virtual clock, seed 0 unless --seed)");
  app.add_option("--record", run.Record,
                 "Record this run as a demo into FILE (replay it with --script)");
  app.add_option("--replay", run.Replay,
                 "Watch the game demo FILE (a high-score entry's, kept under replays/ in the "
                 "user folder); with --headless, check that it replays to its recorded end");
  app.add_option("--timedemo", timeDemo,
                 "Replay FILE as fast as possible and print the frame timings");
  app.add_flag("--headless-music", run.HeadlessMusic,
               "Synthesize the music in a headless run too (it is not, unheard)");
  app.add_flag("--background-only", run.BackgroundOnly,
               "Draw only the background (a floor for timing runs)");
  app.add_option("--clock-start", clockStart, "The virtual clock's first value in ms")
      ->check(WholeNumber(0, 4294967295));
  app.add_option("--game", run.StartGameType,
                 "Start in a game of TYPE (1 Classic, 2 Advanced, 3 Special, 4 Crazy)")
      ->check(WholeNumber(1, 4));
  app.footer(
      "Files read: the data tree (data/, textures/, sounds/, music/) in the game folder, and\n"
      "config.ini ([Options]: FullScreen, VSync, Rotation Speed, Keys Sensetive...; [Settings];\n"
      "[Keys]: the player's keys, see below); a first start makes config.ini from\n"
      "data/default-config.ini.\n"
      "Files written: config.ini ([Settings]), highscores.dat, debug.txt, result.txt, and the\n"
      "textures/*.bmp converted from the JPEG backgrounds on a first start.\n"
      "Where: with --user-dir all in that folder; else beside the game when its folder is\n"
      "writable and not an installed copy; else config.ini in $XDG_CONFIG_HOME/vexel-zuriz\n"
      "(~/.config/vexel-zuriz) and the rest in $XDG_DATA_HOME/vexel-zuriz\n"
      "(~/.local/share/vexel-zuriz).\n"
      "Keys: arrows, Space, Ctrl, P, Esc; Alt+Enter switches between window and full screen.\n"
      "Your own keys, in config.ini by SDL's key names, several separated by commas; an action\n"
      "left out keeps its key, the menu keeps arrows, Enter, Space and Esc:\n"
      "  [Keys]\n"
      "  Left=A, Left\n"
      "  Right=D, Right\n"
      "  Turn=W\n"
      "  SoftDrop=S\n"
      "  Drop=Space\n"
      "  DropNoGrace=Left Ctrl, Right Ctrl\n"
      "  Pause=P, Pause\n"
      "  Leave=Escape\n"
      "A game controller plays too, on these buttons whatever [Keys] says: D-pad or left stick,\n"
      "A (drop), B (drop, no grace), Y (turn), Start (pause), Back (leave).");
  for (const char* name : {"--data-dir", "--user-dir", "--screenshot", "--script", "--record",
                           "--replay", "--timedemo", "--window"}) {
    app.get_option(name)->check(kNotEmpty);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Every refused command line ends the same way as the game's own checks below.
    vz::PrintMessage(vz::Clipped(e.what(), 300) + "\nRun with --help for the options.");
    return 2;
  }

  if (seed >= 0) run.Seed = static_cast<std::uint64_t>(seed);
  if (fixedStep > 0) run.FixedStep = static_cast<std::uint32_t>(fixedStep);
  if (frames > 0) run.Frames = static_cast<long>(frames);
  if (!windowSize.empty()) {
    int w = 0, h = 0;
    char x = 0;
    if (std::sscanf(windowSize.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 64 ||
        h < 48 || w > 16384 || h > 16384) {
      vz::PrintMessage(
          "--window takes WIDTHxHEIGHT, from 64x48 up to 16384x16384, for example 1024x768");
      return 2;
    }
    run.WindowWidth = w;
    run.WindowHeight = h;
  }
  if (clockStart >= 0) run.ClockStartGiven = static_cast<std::uint32_t>(clockStart);
  if (!timeDemo.empty()) {
    run.Script = timeDemo;
    run.TimeDemo = true;
  }

  // Paths the player gives are taken relative to where the game was started from.
  std::error_code ec;
  for (std::string* path : {&run.Screenshot, &run.Script, &run.Record, &run.Replay}) {
    if (!path->empty()) *path = fs::absolute(*path, ec).string();
  }
  // Files written at the end of a run: a missing folder would lose the whole run.
  for (const std::string* path : {&run.Screenshot, &run.Record}) {
    if (path->empty()) continue;
    const fs::path folder = fs::path(*path).parent_path();
    if (!fs::is_directory(folder, ec)) {
      vz::PrintMessage("cannot write " + *path + ": the folder " + folder.string() +
                       " does not exist");
      return 2;
    }
  }
  const vz::TGameDir game = dataDir.empty()
                                ? vz::FindGameDir(ExecutableDir(argv[0]).string())
                                : vz::TGameDir{fs::absolute(dataDir, ec).string(), false};
  const fs::path gameDir = game.Dir;
  if (dataDir.empty() && !vz::HoldsDataTree(game.Dir)) {
    // A copy of the program without its data tree: say where it looked and how to point at it.
    std::string looked;
    for (const std::string& dir : vz::GameDirCandidates(ExecutableDir(argv[0]).string()))
      looked += (looked.empty() ? "" : " nor in ") + dir;
    vz::ShowStandaloneMessage(vz::kWindowCaption,
                              "the game's data (data/, textures/, sounds/, music/) is not in " +
                                  looked + "; name its folder with --data-dir DIR",
                              run.Headless);
    return 1;
  }
  if (!userDir.empty()) {
    const fs::path dir = fs::absolute(userDir, ec);
    fs::create_directories(dir, ec);
    vz::SetUserDir(dir.string());
  } else {
    vz::SetUserDirs(vz::DefaultUserDirs(game));
  }
  // A save killed half-way leaves its temporary file behind: the next start clears it away.
  vz::RemoveSaveLeftovers(vz::ConfigPath());
  vz::RemoveSaveLeftovers(vz::HighScoresPath());
  for (int type = 1; type <= vz::kGameTypes; ++type) {
    for (int rank = 1; rank <= vz::kHighScoreRanks; ++rank)
      vz::RemoveSaveLeftovers(vz::ReplayPath(type, rank));
  }
  fs::current_path(gameDir, ec);
  if (ec) {
    vz::PrintMessage("cannot enter the game folder " + gameDir.string() + ": " + ec.message());
    return 1;
  }

  // Started with hang-ups ignored (nohup), the game keeps ignoring them.
  if (std::signal(SIGHUP, HangUp) == SIG_IGN) std::signal(SIGHUP, SIG_IGN);
  run.EndsProcess = true;
  vz::TMainWindow window(run);
  return window.Run();
}

}  // namespace

int main(int argc, char** argv) { return vz::EndProcess(RunGame(argc, argv)); }
