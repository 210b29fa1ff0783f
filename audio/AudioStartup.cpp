#include "audio/AudioStartup.h"

#include <future>
#include <optional>
#include <utility>

#include "audio/Music.h"
#include "audio/Sound.h"
#include "platform/AudioDevice.h"
#include "platform/Background.h"

namespace vz {

namespace {

// What PrepareAudio makes for StartAudio.
struct TAudioAhead {
  TReadWaves Waves;
  TMadeSynth Synth;
};

// Made by PrepareAudio, taken by StartAudio. Waited for when the process ends without StartAudio.
std::future<TAudioAhead> g_ahead;

}  // namespace

void PrepareAudio(bool synthesized) {
  g_ahead = std::async(BackgroundLaunch(), [synthesized] {
    LoadAudioDeviceLibrary();
    TAudioAhead ahead;
    ahead.Waves = ReadWaves();
    ahead.Synth.Synth = MakeMusicSynth(kAudioDeviceRate, synthesized, &ahead.Synth.Error);
    ahead.Synth.Rate = kAudioDeviceRate;
    return ahead;
  });
}

TAudioStart StartAudio() {
  Music.CurrentTheme = Music.StartTheme;
  std::optional<TAudioAhead> ahead;
  if (g_ahead.valid()) ahead = g_ahead.get();
  if (!InitSound(ahead ? &ahead->Waves : nullptr)) return TAudioStart::NoSound;
  if (!InitMusic(ahead ? std::move(ahead->Synth) : TMadeSynth{})) {
    return TAudioStart::MusicInitFailed;
  }
  for (int i = 0; i < kThemeCount; ++i) {
    if (PlaySegment((Music.StartTheme + i) % kThemeCount)) return TAudioStart::Started;
  }
  PlaySegment(Music.StartTheme);
  return TAudioStart::Started;
}

void ReleaseAudio() {
  ReleaseMusic();
  ReleaseSound();
}

void ReleaseAudioAtProcessEnd() {
  ReleaseMusic();
  LeaveAudioDeviceToProcessEnd();
  ReleaseSound();  // the device is gone for the game already: this marks the effects gone
}

}  // namespace vz
