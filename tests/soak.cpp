// A long run of the whole game, headless on a virtual clock, played by a small bot: games of all
// four types back to back, with pauses, aborted games and names typed into the high-score table.
// It watches the process's resident memory and the counts of live textures, vertex buffers,
// bricks, sparks and flying rows, prints them, and fails when any of them keeps growing. The clock
// starts shortly before it wraps.
//
//   vz_soak [--minutes N] [--step MS] [--seed S]     (default: 60 simulated minutes, 33 ms frames)
#include <malloc.h>
#include <unistd.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/Script.h"
#include "audio/Sound.h"
#include "game/Figure.h"
#include "game/GameState.h"
#include "menu/Menu.h"
#include "platform/Paths.h"
#include "platform/RenderDevice.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kPageMain = 0, kPageHighScores = 3, kPageGameType = 4;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed memory in quarantine, so resident memory climbs until that is full;
// only the heap in use tells.
constexpr bool kResidentMeaningful = false;
long HeapInUseKiB() { return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024); }
#else
constexpr bool kResidentMeaningful = true;
long HeapInUseKiB() { return static_cast<long>(mallinfo2().uordblks / 1024); }
#endif

// Resident memory from /proc/self/status: all of it, or only the anonymous part (heaps, stacks,
// the renderer's buffers), which leaves out mapped files.
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  }
  return 0;
}

// What the run watches, taken every few seconds of game time.
struct TSample {
  long Frame = 0;
  long ResidentKiB = 0, AnonKiB = 0, HeapKiB = 0;
  long Textures = 0, Buffers = 0, Models = 0;
  long Sparks = 0, FlyingRows = 0, SoundRequests = 0;
  bool EveryScreenSeen = false;  // a pause, a game over and a name entered have been drawn
};

TSample Take(long frame) {
  TSample s;
  s.Frame = frame;
  s.ResidentKiB = StatusKiB("VmRSS");
  s.AnonKiB = StatusKiB("RssAnon");
  s.HeapKiB = HeapInUseKiB();
  s.Textures = TTexture::Live();
  s.Buffers = TVertexBuffer::Live();
  s.Models = TModel::Live();
  for (const TSpark* spark = GameState.Sparks.get(); spark != nullptr; spark = spark->Next.get())
    ++s.Sparks;
  for (int slot = 1; slot <= kFlyingSlots; ++slot)
    s.FlyingRows += GameState.FlyingRows[slot][1] ? 1 : 0;
  s.SoundRequests = static_cast<long>(SoundRequests().size());
  return s;
}

// A plan for the falling figure: the turn to take and the column to drop it from.
struct TPlan {
  int Turn = 1, Col = 4;
};

// Where the figure of `kind` fits best when dropped straight down: few holes, a low and even
// stack, and full rows. `careless` picks a random place instead, so that games also end.
TPlan PlanDrop(int kind, int startCol, bool careless, std::mt19937& random) {
  TPlan best{1, startCol};
  double bestScore = -1e18;
  for (int turn = 1; turn <= 4; ++turn) {
    for (int col = -3; col <= kGlassCols; ++col) {
      auto cellsAt = [&](int row, auto&& visit) {
        for (int i = 0; i < 4; ++i)
          for (int j = 0; j < 4; ++j)
            if (ShapeCell(kind, turn, i, j)) visit(row - i, col + j);
      };
      auto fits = [&](int row) {
        bool ok = true;
        cellsAt(row, [&](int r, int c) {
          if (c < 1 || c > kGlassCols || r < 1 || (r <= kGlassRows && CellFilled(r, c))) ok = false;
        });
        return ok;
      };
      if (!fits(kSpawnRow)) continue;
      int row = kSpawnRow;
      while (fits(row - 1)) --row;
      // The glass after the drop.
      std::array<std::array<bool, kGlassCols + 1>, kGlassRows + 5> filled{};
      for (int r = 1; r <= kGlassRows; ++r)
        for (int c = 1; c <= kGlassCols; ++c) filled[r][c] = CellFilled(r, c);
      cellsAt(row, [&](int r, int c) { filled[r][c] = true; });
      int fullRows = 0, holes = 0, bumps = 0, highest = 0, previous = -1;
      for (int r = 1; r <= kGlassRows; ++r)
        fullRows += std::all_of(filled[r].begin() + 1, filled[r].end(), [](bool f) { return f; });
      for (int c = 1; c <= kGlassCols; ++c) {
        int height = 0;
        for (int r = kGlassRows; r >= 1 && height == 0; --r)
          if (filled[r][c]) height = r;
        for (int r = 1; r < height; ++r) holes += filled[r][c] ? 0 : 1;
        if (previous >= 0) bumps += std::abs(height - previous);
        previous = height;
        highest = std::max(highest, height);
      }
      const double score = careless ? static_cast<double>(random() % 1000)
                                    : 8.0 * fullRows - 7.5 * holes - 0.35 * bumps - 0.6 * highest;
      if (score > bestScore) {
        bestScore = score;
        best = {turn, col};
      }
    }
  }
  return best;
}

// The bot: one key tap at a time (down for a frame, up the next), driven by what it sees.
class TBot {
 public:
  explicit TBot(std::uint64_t seed) : random_(static_cast<std::mt19937::result_type>(seed)) {}

  void Frame(TMainWindow& window) {
    if (held_ != 0) {
      window.KeyEvent(held_, false);
      held_ = 0;
      return;
    }
    TGameState& g = GameState;
    if (g.InputLocked != 0 || g.FadingOut != 0 || g.FadingIn != 0) return;
    if (g.MenuMode != 0) {
      Menu(window);
    } else {
      Game(window);
    }
  }

  long GamesStarted(int type) const { return started_[static_cast<std::size_t>(type)]; }
  long GamesOver = 0, GamesAborted = 0, Pauses = 0, NamesEntered = 0, Figures = 0;

 private:
  void Tap(TMainWindow& window, const char* keyName) {
    const TScriptKey* key = FindScriptKey(keyName);
    window.KeyEvent(key->ScanCode, true);
    if (key->Character != 0) window.TypedCharacter(key->Character);
    held_ = key->ScanCode;
  }

  // Moves the menu's selection to `item`, then presses Enter.
  void Choose(TMainWindow& window, int item) {
    const TMenuState& m = MenuState;
    if (m.MenuReady == 0) return;
    if (m.MenuItem != item) {
      Tap(window, m.MenuItem < item ? "Down" : "Up");
    } else {
      Tap(window, "Enter");
    }
  }

  void Menu(TMainWindow& window) {
    TMenuState& m = MenuState;
    if (m.MenuPage == kPageHighScores && m.NameEntryActive != 0) {
      // One character a frame, then Enter.
      const std::string name = "Bot " + std::to_string(NamesEntered + 1);
      if (typed_ < name.size()) {
        window.TypedCharacter(static_cast<std::uint8_t>(name[typed_++]));
      } else {
        Tap(window, "Enter");
        typed_ = 0;
        ++NamesEntered;
      }
      return;
    }
    if (m.MenuPage == kPageMain) {
      Choose(window, 1);
    } else if (m.MenuPage == kPageGameType) {
      // The four types in turn.
      if (pendingType_ == 0) pendingType_ = lastType_ % kGameTypes + 1;
      if (m.MenuItem == pendingType_ && m.MenuReady != 0) {
        ++started_[static_cast<std::size_t>(pendingType_)];
        lastType_ = pendingType_;
        pendingType_ = 0;
        gameFrames_ = 0;
        dropped_ = false;
        // Half the games are played carelessly and soon end; the careful ones are given up
        // after one to three minutes.
        careless_ = random_() % 2 == 0;
        pauseAt_ = 100 + static_cast<long>(random_() % 900);
        abortAt_ = careless_ ? -1 : 1800 + static_cast<long>(random_() % 3600);
        Tap(window, "Enter");
      } else {
        Choose(window, pendingType_);
      }
    } else {
      Tap(window, "Esc");  // options, credits or the table: back to the main page
    }
  }

  void Game(TMainWindow& window) {
    TGameState& g = GameState;
    if (g.GameOver != 0) {
      if (!overCounted_) {
        ++GamesOver;
        overCounted_ = true;
      }
      if (++waited_ > 60) {
        waited_ = 0;
        overCounted_ = false;
        Tap(window, "Enter");
      }
      return;
    }
    if (g.AbortAsked != 0) {
      Tap(window, "Y");
      ++GamesAborted;
      return;
    }
    if (g.Paused != 0) {
      if (++waited_ > 90) {
        waited_ = 0;
        Tap(window, "P");
      }
      return;
    }
    ++gameFrames_;
    if (gameFrames_ == pauseAt_) {
      ++Pauses;
      Tap(window, "P");
      return;
    }
    if (gameFrames_ == abortAt_) {
      Tap(window, "Esc");
      return;
    }
    // After a drop, wait for the figure to land and the next one to come.
    if (dropped_ && g.FiguresLanded == landedBefore_ && ++waited_ < 120) return;
    if (dropped_) {
      dropped_ = false;
      waited_ = 0;
      planned_ = false;
    }
    TFigure& f = *g.CurFigure;
    if (f.Turning || f.Slide != 0 || f.Scale < 1.0F) return;
    if (!planned_) {
      plan_ = PlanDrop(f.Kind(), f.Col, careless_, random_);
      planned_ = true;
      tries_ = 0;
    }
    // Turn, then slide, each with a limit for a figure that is blocked; then drop at once.
    if (f.Turn != plan_.Turn && ++tries_ < 6) {
      Tap(window, "Up");
      return;
    }
    if (f.Col != plan_.Col && ++tries_ < 30) {
      Tap(window, f.Col < plan_.Col ? "Right" : "Left");
      return;
    }
    Tap(window, "LCtrl");
    ++Figures;
    dropped_ = true;
    landedBefore_ = g.FiguresLanded;
  }

  std::mt19937 random_;
  int held_ = 0;  // the key tapped last frame, released this one
  std::size_t typed_ = 0;
  int pendingType_ = 0, lastType_ = 0;
  std::array<long, kGameTypes + 1> started_{};
  bool careless_ = false, planned_ = false, dropped_ = false, overCounted_ = false;
  long gameFrames_ = 0, pauseAt_ = -1, abortAt_ = -1, waited_ = 0;
  std::int32_t landedBefore_ = 0;
  TPlan plan_;
  int tries_ = 0;
};

int Soak(double minutes, std::uint32_t step, std::uint64_t seed) {
  const fs::path user = fs::temp_directory_path() / ("vz_soak_" + std::to_string(::getpid()));
  fs::remove_all(user);
  fs::create_directories(user);
  // Low bricks keep the software renderer quick; the rules and the resources are the same.
  std::ofstream(user / "config.ini") << "[Settings]\nBrick Quality=1\nSound volume=5\n"
                                        "Music volume=5\n";
  SetUserDir(user.string());
  fs::current_path(VZ_GAME_DIR);

  const long frames = static_cast<long>(minutes * 60000.0 / step);
  const long sampleEvery = std::max(1L, 10000L / static_cast<long>(step));  // 10 s of game time
  TBot bot(seed);
  std::vector<TSample> samples;
  const auto started = std::chrono::steady_clock::now();
  TRunOptions run;
  run.Headless = true;
  run.Seed = seed;
  run.FixedStep = step;
  // The 32-bit clock wraps a minute and a half into the run.
  run.ClockStartGiven = static_cast<std::uint32_t>(4294967296LL - 90000);
  run.Frames = frames;
  run.WindowWidth = 320;
  run.WindowHeight = 240;
  run.BeforeFrame = [&](TMainWindow& window, long frame) {
    bot.Frame(window);
    if (frame % sampleEvery == 0) {
      samples.push_back(Take(frame));
      samples.back().EveryScreenSeen = bot.Pauses > 0 && bot.GamesOver > 0 && bot.NamesEntered > 0;
    }
    if (frame > 0 && frame % (30 * sampleEvery) == 0) {
      std::fprintf(
          stderr, "soak: %.0f simulated minutes, %.0f s\n",
          static_cast<double>(frame) * step / 60000.0,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
  };
  TMainWindow window(run);
  const int exitCode = window.Run();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  fs::remove_all(user);
  if (exitCode != 0 || samples.size() < 4) {
    std::printf("soak: the game ended with %d after %zu samples\n", exitCode, samples.size());
    return 1;
  }

  // The first minute warms up (pictures, the synthesizer's instruments, the allocator's pools);
  // after it the figures must stay flat.
  // The device compiles a shader for each new combination of states, so the warm-up also lasts
  // until every screen (the high-score page after a name, too) has been drawn for a while; the
  // second half must still hold a quarter of the run.
  std::size_t warm = std::min(samples.size() / 4, static_cast<std::size_t>(6));
  while (warm < samples.size() / 2 && !samples[warm - 1].EveryScreenSeen) ++warm;
  const TSample& first = samples[warm];
  const TSample& last = samples.back();
  auto maxOf = [&](long TSample::*field, std::size_t from, std::size_t to) {
    long m = 0;
    for (std::size_t i = from; i < to; ++i) m = std::max(m, samples[i].*field);
    return m;
  };
  const std::size_t half = warm + (samples.size() - warm) / 2;
  std::printf("soak: %.1f simulated minutes, %ld frames of %u ms, %.1f s of real time\n", minutes,
              frames, step, seconds);
  std::printf("warm-up: the first %.1f minutes\n",
              static_cast<double>(samples[warm].Frame) * step / 60000.0);
  std::printf("games started: Classic %ld, Advanced %ld, Special %ld, Crazy %ld\n",
              bot.GamesStarted(1), bot.GamesStarted(2), bot.GamesStarted(3), bot.GamesStarted(4));
  std::printf("games over %ld, aborted %ld, pauses %ld, names entered %ld, figures dropped %ld\n",
              bot.GamesOver, bot.GamesAborted, bot.Pauses, bot.NamesEntered, bot.Figures);
  std::printf("%-16s %10s %10s %10s %10s\n", "", "warm", "end", "max 1st", "max 2nd");
  bool flat = true;
  struct TFigureRow {
    const char* Name;
    long TSample::*Field;
    long Slack;  // growth allowed between the two halves' peaks; -1: not judged
  };
  const long residentSlack = kResidentMeaningful ? 8192 : -1;
  for (const TFigureRow& row :
       {TFigureRow{"resident KiB", &TSample::ResidentKiB, residentSlack},
        TFigureRow{"anonymous KiB", &TSample::AnonKiB, residentSlack},
        TFigureRow{"heap in use KiB", &TSample::HeapKiB, 4096},
        TFigureRow{"textures", &TSample::Textures, 0},
        TFigureRow{"vertex buffers", &TSample::Buffers, 0},
        TFigureRow{"bricks/models", &TSample::Models, kFlyingSlots * kGlassCols},
        TFigureRow{"sparks", &TSample::Sparks, 64},
        TFigureRow{"flying rows", &TSample::FlyingRows, kFlyingSlots},
        TFigureRow{"sound requests", &TSample::SoundRequests,
                   static_cast<long>(kSoundRequestsKept)}}) {
    const long firstHalf = maxOf(row.Field, warm, half);
    const long secondHalf = maxOf(row.Field, half, samples.size());
    const bool ok = row.Slack < 0 || secondHalf <= firstHalf + row.Slack;
    flat = flat && ok;
    std::printf("%-16s %10ld %10ld %10ld %10ld%s\n", row.Name, first.*row.Field, last.*row.Field,
                firstHalf, secondHalf,
                !ok             ? "  <- grows"
                : row.Slack < 0 ? "  (not judged)"
                                : "");
  }
  // Memory every tenth of the run.
  std::printf("resident / anonymous / heap KiB over the run:\n");
  for (std::size_t i = 0; i < samples.size(); i += std::max<std::size_t>(1, samples.size() / 10)) {
    std::printf("  %6.1f min %8ld %8ld %8ld\n",
                static_cast<double>(samples[i].Frame) * step / 60000.0, samples[i].ResidentKiB,
                samples[i].AnonKiB, samples[i].HeapKiB);
  }
  const bool played = bot.GamesOver + bot.GamesAborted >= 1 && bot.Figures > 0;
  if (!played) std::printf("soak: the bot did not get to play\n");
  return flat && played ? 0 : 1;
}

}  // namespace
}  // namespace vz

int main(int argc, char** argv) {
  double minutes = 60;
  long step = 33;
  std::uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--minutes") == 0)
      minutes = std::atof(argv[i + 1]);
    else if (std::strcmp(argv[i], "--step") == 0)
      step = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--seed") == 0)
      seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  if (minutes <= 0 || step < 1 || step > 100) {
    std::fprintf(stderr, "usage: vz_soak [--minutes N] [--step MS (1..100)] [--seed S]\n");
    return 2;
  }
  return vz::Soak(minutes, static_cast<std::uint32_t>(step), seed);
}
