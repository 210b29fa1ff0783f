// config.ini through ReadOptions, ReadSettings and WriteSettings. Whatever the file holds, the
// options and settings read from it are read again unchanged after the game has written its
// settings back (with the start theme as the theme last played).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <tuple>

#include "app/Settings.h"
#include "audio/Music.h"
#include "audio/Sound.h"
#include "fuzz/FuzzFiles.h"
#include "game/GameState.h"
#include "platform/Paths.h"
#include "scene/GameScene.h"

namespace {

// What reading config.ini sets, after putting every value to the same start first (a value the
// file does not hold keeps what it had).
auto ReadAll() {
  vz::DisplayOptions = {};
  vz::GameState.RotationSpeed = 0;
  vz::GameState.SideRepeatInterval = 0;
  vz::GameState.TurnForward = 0;
  vz::Music.Volume = vz::SoundEffects.Volume = vz::Music.StartTheme = vz::Music.CurrentTheme = 0;
  vz::Scene.BrickQuality = 1;
  vz::ReadOptions();
  vz::ReadSettings();
  const vz::TDisplayOptions& d = vz::DisplayOptions;
  return std::make_tuple(d.FullScreen, d.ResolutionWidth, d.ResolutionHeight, d.VSync,
                         vz::GameState.RotationSpeed, vz::GameState.SideRepeatInterval,
                         vz::GameState.TurnForward, vz::Music.Volume, vz::SoundEffects.Volume,
                         vz::Scene.BrickQuality, vz::Music.StartTheme);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vz::SetUserDir(vz::fuzz::WorkFolder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vz::fuzz::WriteInput("config.ini", data, size);
  const auto first = ReadAll();
  vz::Music.CurrentTheme = vz::Music.StartTheme;
  vz::WriteSettings();
  if (ReadAll() != first) std::abort();
  return 0;
}
