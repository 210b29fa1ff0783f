// The background music: twelve MIDI themes played one after the other, once each; after the
// twelfth the first comes again. The theme playing at shutdown is saved ("Music Number") and the
// next run starts with it.
//
// The synthesizer and the twelve themes' bytes live from InitMusic (start-up, only when the
// audio device opened) to ReleaseMusic (ReleaseAll); the synthesizer holds the part of the
// SoundFont that the theme playing plays, and the one before while its last notes ring out. The
// synthesizer renders into the audio device's music hook on the device's thread; everything here
// runs on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/MidiFile.h"
#include "platform/MidiSynth.h"

namespace vz {

inline constexpr int kThemeCount = 12;

// The General MIDI SoundFont: Debian's default-GM.sf2 alternative in the system SoundFont folder.
// Without it the themes still run their course, silently.
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

// The music's settings and rotation. One record lives for the whole run; the settings set Volume
// and StartTheme at start-up, the rotation moves CurrentTheme on, and shutdown saves it as the
// next run's StartTheme. Nothing resets it (tests assign a fresh TMusic).
struct TMusic {
  int Volume = 0;                    // volume step 0 (silent) to 9
  int StartTheme = 0;                // the theme to start with (0..11), from the settings
  int CurrentTheme = 0;              // the theme last started
  std::uint32_t ThemeStartTime = 0;  // clock reading when the current theme was started
  // The General MIDI SoundFont (kDefaultSoundFont unless a test points elsewhere).
  std::string SoundFontPath = kDefaultSoundFont;
  // Whether the music is synthesized (the default). Off (headless runs), the synthesizer loads
  // no SoundFont and runs no effects: the themes run their course unheard, so the rotation goes
  // on as it would with sound, at almost no cost in time or memory.
  bool Synthesized = true;
};

extern TMusic Music;

// Each step's master volume in hundredths of a decibel: 0 is the synthesizer's nominal level,
// positive values are louder, -10000 is silence.
extern const std::array<int, 10> MusicVolumeTable;
// The music's linear gain relative to the nominal level for a Music.Volume step (steps outside
// 0..9 take the nearest one).
double MusicVolumeGain(int step);

// "music/theme<index + 1>.mid".
std::string ThemeFile(int index);

// The twelve themes, by index; a theme is absent when it is missing or cannot be read in full.
using TThemes = std::array<std::optional<TMidiSong>, kThemeCount>;

// Reads the twelve themes from the game folder (the current folder); each one that is missing or
// damaged is named on stderr and in debug.txt.
TThemes ReadThemes();

// A synthesizer rendering the themes at sampleRate frames per second at the nominal gain, with no
// instruments yet (LoadThemeSoundFont gives it a theme's). Unless `synthesized` (Music.Synthesized)
// it runs no effects. nullptr, with the reason in *error, when it cannot be made. Reads no state,
// so it may run on any thread.
std::unique_ptr<TMidiSynth> MakeMusicSynth(int sampleRate, bool synthesized, std::string* error);

// A synthesizer made ahead of InitMusic by MakeMusicSynth, or the reason it could not be.
struct TMadeSynth {
  std::unique_ptr<TMidiSynth> Synth;
  std::string Error;
  int Rate = 0;  // the rate it was made for; 0 when none was made
};
// Gives `synth` the part of Music.SoundFontPath that `theme` plays, for its next Play (the whole
// file when it cannot be cut down; *note says why). False, with the reason in *silence, when the
// SoundFont cannot be read: the theme then plays silently. Loads nothing (true) without
// Music.Synthesized.
bool LoadThemeSoundFont(TMidiSynth& synth, const TMidiSong& theme, std::string* silence,
                        std::string* note);

// Makes the synthesizer (or takes `made`, when it was made for the device's rate), reads the
// twelve themes into memory and hooks the synthesizer to the audio device. False when the device
// is not open or the synthesizer cannot be made. A missing
// theme does not make it fail: a theme that is missing or cannot be read in full is named on
// stderr and in debug.txt, and the rotation skips it. The SoundFont is read as the themes are
// started (PlaySegment).
bool InitMusic(TMadeSynth made = {});
// Connects the synthesizer to the audio device's music output (part of InitMusic).
bool InitMusicPort();
// Stops the music and plays theme 0..11 once from its start, with the part of the SoundFont it
// plays (loaded when the synthesizer does not hold it yet; a SoundFont that cannot be read is named
// once, on stderr and in debug.txt, and the themes then run silently); Music.CurrentTheme and
// Music.ThemeStartTime are set in every case. False when the theme is missing or cannot be played.
// Does nothing (true) without SoundEffects.Available.
bool PlaySegment(int index);
// Sets the synthesizer's gain from Music.Volume (the options menu calls it after a change).
void SetMusicVolume();
// True once the last event of the theme last started has played (its last notes may still ring
// out), or when it could not be played; false without sound or music.
bool ThemeStopped();
// Starts the next theme (after the twelfth, the first) once more than 1000 ms have passed since
// the current one started. The wait spaces out retries when a theme cannot be played.
void NextThemeIfDue();
// The game, state and menu frames run the rotation once per frame:
//   if (ThemeStopped()) NextThemeIfDue();
// Detaches and frees the synthesizer and the themes, without waiting more than kStuckMusicMs for
// the audio device's thread; a synthesizer that thread never lets go of is left to it. Safe to
// repeat.
void ReleaseMusic();

}  // namespace vz
