// What the audio costs at start-up: opening the device, loading the twenty effects, making the
// synthesizer and reading the twelve themes, starting the first theme with its part of the
// SoundFont, and the first theme becoming audible. Runs in the game's data folder on SDL's dummy
// driver.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "audio/Music.h"
#include "audio/Sound.h"
#include "platform/AudioDevice.h"

namespace vz {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Set by the mix tap when a block with sound in it has been mixed.
void HearSound(void* user, const std::int16_t* stereo, int frames) {
  for (int i = 0; i < 2 * frames; ++i) {
    if (stereo[i] > 1 || stereo[i] < -1) {
      static_cast<std::atomic<bool>*>(user)->store(true);
      return;
    }
  }
}

void BM_AudioStartUp(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::filesystem::current_path(VZ_GAME_DIR);
  SoundEffects.Volume = 9;
  Music.Volume = 9;
  double device = 0, music = 0, play = 0, audible = 0;
  bool silent = false;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (!InitSound()) {
      state.SkipWithError("no audio device");
      return;
    }
    const Clock::time_point soundDone = Clock::now();
    if (!InitMusic()) {
      state.SkipWithError("no synthesizer");
      return;
    }
    const Clock::time_point musicDone = Clock::now();
    std::atomic<bool> heard = false;
    TapMix(HearSound, &heard);
    const bool played = PlaySegment(Music.StartTheme);
    const Clock::time_point playDone = Clock::now();
    const Clock::time_point giveUp = playDone + std::chrono::seconds(5);
    while (played && !heard && Clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    const Clock::time_point heardAt = Clock::now();
    silent = silent || !heard;
    state.SetIterationTime(Ms(start, heardAt) / 1000.0);
    device += Ms(start, soundDone);
    music += Ms(soundDone, musicDone);
    play += Ms(musicDone, playDone);
    audible += Ms(playDone, heardAt);
    ReleaseMusic();
    ReleaseSound();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["device+effects_ms"] = device / n;
  state.counters["synth+themes_ms"] = music / n;
  state.counters["play+soundfont_ms"] = play / n;
  state.counters["until_audible_ms"] = audible / n;
  std::string label;
  if (!std::filesystem::exists("music/theme1.mid")) label += "no shipped themes; ";
  if (!std::filesystem::exists("sounds/youaregood.wav")) label += "no shipped effects; ";
  if (silent) label += "the first theme was not heard within 5 s";
  state.SetLabel(label);
}
BENCHMARK(BM_AudioStartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vz
