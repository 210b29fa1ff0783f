// Sound and music at start-up and shutdown: the one step of the start-up sequence that opens the
// audio, and its counterpart in ReleaseAll.
#pragma once

namespace vz {

enum class TAudioStart {
  Started,          // effects loaded, the music rotation running
  NoSound,          // no audio device: the game runs silently, without music; no message
  MusicInitFailed,  // InitMusic failed: a fatal error captioned "InitDirectMusic", code 1
};

// InitSound (setting SoundEffects.Available), then, with a device, InitMusic and the start
// theme. A start theme that cannot be played keeps no one out of the game: it is named (as every
// missing or damaged theme is when the themes are read) and the next playable one plays; with
// none playable the rotation goes on trying. Stops at the first failure and says which it was;
// showing the fatal error is the caller's part. Music.CurrentTheme is Music.StartTheme or the theme
// that plays instead, also without a device, so that the setting is written back as it was.
TAudioStart StartAudio();

// Begins, beside the main thread (Background.h), what StartAudio needs of the files and of the
// synthesizer, neither of which needs the audio device or the settings: the effects read and
// checked (ReadWaves) and the music synthesizer made for the device's rate (with its effects off
// unless `synthesized`), the libraries both are made with loaded first. A run calls it once its
// window is made, so that this is done while the first screen is being prepared (loading
// libraries while the window is made would keep the window's own loading of the OpenGL driver
// waiting); StartAudio then takes it, waiting for it if it is not done yet, and does itself
// whatever was not made. Nothing is said on the terminal or in the debug log before StartAudio.
void PrepareAudio(bool synthesized);

// ReleaseMusic, then ReleaseSound. Safe when nothing was started.
void ReleaseAudio();
// ReleaseAudio for a process about to end: the same, but the audio device is left open for the
// process's end to close (LeaveAudioDeviceToProcessEnd), so that the end is not held up while it
// plays out its last blocks. Nothing may use the audio after it.
void ReleaseAudioAtProcessEnd();

}  // namespace vz
