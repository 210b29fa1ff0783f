// Costs of the rule-side work done every frame. Run: build/bench/vz_bench
// The per-frame figures are reported as "frame" (seconds per GameFrame) with the median and the
// spread over ten repetitions.
#include <benchmark/benchmark.h>

#include <string>

#include "app/GameRecorder.h"
#include "game/FigShapes.h"
#include "game/GameFrame.h"
#include "game/GameState.h"
#include "game/Lines.h"
#include "game/Sparks.h"
#include "menu/Menu.h"
#include "platform/Clock.h"
#include "platform/Random.h"

namespace vz {
namespace {

void StartGame() {
  static bool loaded = false;
  if (!loaded) {
    LoadFigImagesFrom(std::string(VZ_GAME_DIR) + "/" + kFigImagesFile);
    loaded = true;
  }
  UseVirtualClock(1000, 16);
  SeedRandom(1);
  GameState = TGameState{};
  CreateRuleObjects();
  NewGame();
  GameState.GameType = 2;
  GameState.TablePosition = 11;
  GameState.MenuMode = 0;
}

// A glass filled to row 17 (one hole per row), a hard drop's worth of sparks, all eight flying
// rows in the air and the raised bricks of a clear settling.
void BusyGlass() {
  StartGame();
  for (int row = 1; row <= 17; ++row) {
    for (int col = 1; col <= kGlassCols; ++col) {
      if (col != row % kGlassCols + 1) {
        Cell(row, col).Empty = 0;
        Cell(row, col).Brick->TextureNumber = 1 + (row + col) % 8;
        Cell(row, col).Brick->World._42 += 0.3F;
      }
    }
  }
  for (int slot = 0; slot < kFlyingSlots; ++slot) LaunchRow(1 + slot);
  for (int i = 0; i < 64; ++i) AddSpark(i % 2 == 0 ? 1 : -1, 5, 10);
}

constexpr int kFramesPerBatch = 30;  // 480 ms: sparks and flying rows stay alive throughout

// The busy glass's frames without and with the recorder every game runs under (argument 0 and
// 1): the recorder's share of a frame is its clock step and the frame's key changes (here a key
// goes down or up every third frame, far busier than a player's hands).
void BM_GameFrameBusyGlass(benchmark::State& state) {
  const bool recording = state.range(0) != 0;
  TGameRecorder recorder;
  const int keys[] = {SC_LEFT, SC_RIGHT, SC_UP, SC_DOWN};
  long frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BusyGlass();
    if (recording) recorder.Begin(frame++, TKeyState{}, "Left=Left");
    state.ResumeTiming();
    for (int i = 0; i < kFramesPerBatch; ++i, ++frame) {
      if (recording) {
        recorder.Step(frame, 16);
        if (i % 3 == 0) recorder.Key(frame, {keys[i % 4], false}, i % 2 == 0);
      }
      AdvanceClockBy(16);
      GameFrame();
    }
    benchmark::DoNotOptimize(GameState.Score);
  }
  state.counters["frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFramesPerBatch,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameFrameBusyGlass)
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// A hard drop from the top of an empty glass to the floor at 100 ms frames: the sweep tests
// every row on the way down.
void BM_HardDropSweep(benchmark::State& state) {
  StartGame();
  TGameState& g = GameState;
  g.FrameDelta = 100;
  for (auto _ : state) {
    g.CurFigure->Place(1, 1, 4, 20, 0, 1);
    g.FallSpeed = 0.1F;
    g.CurFigure->Fall();
    g.CurFigure->Fall();
    benchmark::DoNotOptimize(g.CurFigure->Row);
    g.Sparks.reset();
  }
}
BENCHMARK(BM_HardDropSweep);

}  // namespace
}  // namespace vz
