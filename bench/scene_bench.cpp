// The CPU cost of drawing the game scene: DrawGameScene on the OpenGL device (Mesa's software
// renderer, headless) for a nearly full glass with sparks and flying rows, at each brick quality.
// Run: build/bench/vz_scene_bench
#include <benchmark/benchmark.h>

#include "game/GameState.h"
#include "game/Lines.h"
#include "game/Sparks.h"
#include "platform/RenderDevice.h"
#include "render/Gpu.h"
#include "scene/GameScene.h"
#include "tests/SceneFixture.h"
#include "tests/TestWorld.h"

namespace vz {
namespace {

void BM_DrawGameScene(benchmark::State& state) {
  test::TSceneFixture scene(VZ_GAME_DIR);
  if (!scene.Error().empty()) {
    state.SkipWithError(scene.Error().c_str());
    return;
  }
  test::StartFreshGame();
  GameState.GameType = 2;
  for (int row = 1; row <= 17; ++row) test::FillRow(row, {row % kGlassCols + 1}, 1 + row % 8);
  for (int slot = 0; slot < kFlyingSlots; ++slot) LaunchRow(1 + slot);
  for (int i = 0; i < 48; ++i)
    AddSpark(i % 2 == 0 ? 1 : -1, 3.0F + static_cast<float>(i % 5),
             12.0F + static_cast<float>(i % 7));
  Scene.BrickQuality = static_cast<std::uint8_t>(state.range(0));
  TRenderDevice& device = *Gpu.Device;
  for (auto _ : state) {
    device.Clear(0x000555A5U, 1.0F);
    device.BeginScene();
    DrawGameScene();
    state.PauseTiming();
    device.EndScene();
    device.Present();
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) == 0   ? "low bricks"
                 : state.range(0) == 1 ? "medium bricks"
                                       : "high bricks");
  Scene.BrickQuality = 1;
}
BENCHMARK(BM_DrawGameScene)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace vz
