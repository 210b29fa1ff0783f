// A sound effect's wave file through LoadWave, the game's own path: ParseWave, then the effect
// slot on the audio device (SDL's dummy driver) with the samples converted to the mix's format.
// An effect the game cannot read stays silent; one it loads can play.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/Sound.h"
#include "fuzz/FuzzFiles.h"
#include "platform/AudioDevice.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  if (!vz::OpenAudioDevice(&error)) {
    std::fprintf(stderr, "fuzz_wave: %s\n", error.c_str());
    std::abort();
  }
  if (chdir(vz::fuzz::WorkFolder().c_str()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vz::fuzz::WriteInput("sounds/effect.wav", data, size);
  const bool loaded = vz::LoadWave(0, "effect.wav");
  if (loaded != vz::EffectLoaded(0)) std::abort();
  if (loaded) vz::PlayEffect(0, true);
  vz::FreeEffect(0);
  return 0;
}
