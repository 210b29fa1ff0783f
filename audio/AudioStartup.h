// Sound and music at start-up and shutdown: the one step of the start-up sequence that opens the
// audio, and its counterpart in ReleaseAll.
#pragma once

namespace vz {

enum class TAudioStart {
  Started,          // effects loaded, the start theme playing
  NoSound,          // no audio device: the game runs silently, without music; no message
  MusicInitFailed,  // InitMusic failed: a fatal error captioned "InitDirectMusic", code 1
  ThemeFailed,      // the start theme did not play: a fatal error captioned "PlaySegment", code 1
};

// InitSound (setting SoundEffects.Available), then, with a device, InitMusic and
// PlaySegment(Music.StartTheme). Stops at the first failure and says which it was; showing the
// fatal error is the caller's part.
TAudioStart StartAudio();

// ReleaseMusic, then ReleaseSound. Safe when nothing was started.
void ReleaseAudio();

}  // namespace vz
