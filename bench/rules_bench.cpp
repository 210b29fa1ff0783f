// Costs of the rule-side work done every frame. Run: build/bench/vz_bench
#include <benchmark/benchmark.h>

#include <string>

#include "game/GameState.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "scene/FigShapes.h"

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
}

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
    state.PauseTiming();
    g.Sparks.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HardDropSweep);

}  // namespace
}  // namespace vz
