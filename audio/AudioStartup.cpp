#include "audio/AudioStartup.h"

#include "audio/unitMusic.h"
#include "audio/unitSound.h"

namespace vz {

TAudioStart StartAudio() {
  if (!InitDirectSound()) return TAudioStart::NoSound;
  if (!InitDirectMusic()) return TAudioStart::MusicInitFailed;
  if (!PlaySegment(StartTheme)) return TAudioStart::ThemeFailed;
  return TAudioStart::Started;
}

void ReleaseAudio() {
  ReleaseMusic();
  ReleaseSound();
}

}  // namespace vz
