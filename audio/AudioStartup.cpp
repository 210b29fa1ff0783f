#include "audio/AudioStartup.h"

#include "audio/Music.h"
#include "audio/Sound.h"
#include "platform/AudioDevice.h"

namespace vz {

TAudioStart StartAudio() {
  Music.CurrentTheme = Music.StartTheme;
  if (!InitSound()) return TAudioStart::NoSound;
  if (!InitMusic()) return TAudioStart::MusicInitFailed;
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
