#include "audio/AudioStartup.h"

#include "audio/Music.h"
#include "audio/Sound.h"

namespace vz {

TAudioStart StartAudio() {
  if (!InitSound()) return TAudioStart::NoSound;
  if (!InitMusic()) return TAudioStart::MusicInitFailed;
  if (!PlaySegment(Music.StartTheme)) return TAudioStart::ThemeFailed;
  return TAudioStart::Started;
}

void ReleaseAudio() {
  ReleaseMusic();
  ReleaseSound();
}

}  // namespace vz
