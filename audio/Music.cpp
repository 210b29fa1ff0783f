#include "audio/Music.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "audio/PlayedNotes.h"
#include "audio/Sound.h"
#include "common/DebugLog.h"
#include "platform/AudioDevice.h"
#include "platform/Checked.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/MidiSynth.h"
#include "platform/Terminal.h"

namespace vz {

TMusic Music;
const std::array<int, 10> MusicVolumeTable = {-10000, -1900, -1500, -1200, -800,
                                              -400,   150,   400,   650,   800};

namespace {

constexpr std::uint32_t kThemeRetryMs = 1000;

// The synthesizer and the themes' bytes: live from InitMusic to ReleaseMusic.
struct TMusicPlayer {
  std::unique_ptr<TMidiSynth> Synth;
  TThemes Themes;
  std::optional<int> Loaded;  // the theme whose part of the SoundFont the synthesizer holds
  bool Unreadable = false;    // the SoundFont could not be read: the themes run silently
};

TMusicPlayer g_music;

// A note for the maintainer; the player is not bothered with it.
void MusicNote(const std::string& text) {
  PrintMessage(text);
  DebugLog(text);
}

// A theme, read once; a missing, unreadable or damaged file is absent and the rotation skips it.
std::optional<TMidiSong> ReadTheme(int index) {
  const std::string file = ThemeFile(index);
  std::optional<std::string> bytes;
  try {
    bytes = ReadFileIfExists(file);
  } catch (const std::exception& e) {
    MusicNote(std::string(e.what()) + "; the rotation skips it");
    return std::nullopt;
  }
  if (!bytes) {
    MusicNote(file + ": missing; the rotation skips it");
    return std::nullopt;
  }
  TMidiSong song;
  // ReadMidiSong returns the problem as text, so an empty string means success.
  if (const std::string problem = ReadMidiSong(*bytes, &song); !problem.empty()) {
    MusicNote(file + ": " + problem + "; the rotation skips it");
    return std::nullopt;
  }
  song.File = file;
  return song;
}

// Gives the synthesizer the part of the SoundFont that theme `index` plays, unless it holds it.
void LoadSoundFontFor(int index) {
  if (g_music.Loaded == index || g_music.Unreadable) return;
  std::string silence, note;
  const TMidiSong& theme = *g_music.Themes[static_cast<std::size_t>(index)];
  if (!LoadThemeSoundFont(*g_music.Synth, theme, &silence, &note)) {
    MusicNote("no music: " + silence);
    g_music.Unreadable = true;
  }
  if (!note.empty()) DebugLog(note);
  g_music.Loaded = index;
}

}  // namespace

// The clamp keeps the index inside the table: step 12 reads entry 9, which is 800 or +8 dB, and
// step -1 reads entry 0, silence.
double MusicVolumeGain(int step) {
  return DecibelGain(MusicVolumeTable[static_cast<std::size_t>(std::clamp(step, 0, 9))]);
}

std::string ThemeFile(int index) { return "music/theme" + std::to_string(index + 1) + ".mid"; }

TThemes ReadThemes() {
  TThemes themes;
  for (int i = 0; i < kThemeCount; ++i) themes[static_cast<std::size_t>(i)] = ReadTheme(i);
  return themes;
}

std::unique_ptr<TMidiSynth> MakeMusicSynth(int sampleRate, bool synthesized, std::string* error) {
  std::unique_ptr<TMidiSynth> synth = TMidiSynth::Create(sampleRate, error);
  if (synth && !synthesized) synth->SetEffects(false);
  return synth;
}

bool LoadThemeSoundFont(TMidiSynth& synth, const TMidiSong& theme, std::string* silence,
                        std::string* note) {
  if (!Music.Synthesized) return true;
  // Only what the theme plays is loaded: the same sound in a fraction of the memory.
  const std::vector<TPlayedNote> notes = PlayedNotes({&theme});
  return synth.LoadSoundFont(Music.SoundFontPath, silence, &notes, note);
}

bool InitMusic(TMadeSynth made) {
  ReleaseMusic();
  if (!AudioDeviceOpen()) return false;
  TThemes themes = ReadThemes();
  std::string error;
  if (made.Rate == AudioDeviceRate()) {
    g_music.Synth = std::move(made.Synth);
    error = made.Error;
  } else {
    g_music.Synth = MakeMusicSynth(AudioDeviceRate(), Music.Synthesized, &error);
  }
  if (!g_music.Synth) {
    MusicNote("no music synthesizer: " + error);
    return false;
  }
  g_music.Themes = std::move(themes);
  SetMusicVolume();
  if (!InitMusicPort()) {
    ReleaseMusic();
    return false;
  }
  return true;
}

bool InitMusicPort() {
  if (!g_music.Synth || !AudioDeviceOpen()) return false;
  HookMusic(TMidiSynth::RenderInto, g_music.Synth.get());
  return true;
}

bool PlaySegment(int index) {
  CheckRange(index, 0, kThemeCount - 1);
  if (!SoundEffects.Available) return true;
  bool played = false;
  if (g_music.Synth) {
    const std::optional<TMidiSong>& theme = g_music.Themes[static_cast<std::size_t>(index)];
    if (theme) {
      LoadSoundFontFor(index);
      played = g_music.Synth->Play(*theme);
    } else {
      g_music.Synth->Stop();
    }
  }
  Music.CurrentTheme = index;
  Music.ThemeStartTime = Clock();
  return played;
}

void SetMusicVolume() {
  if (g_music.Synth) g_music.Synth->SetGain(MusicVolumeGain(Music.Volume));
}

bool ThemeStopped() {
  if (!SoundEffects.Available || !g_music.Synth) return false;
  return !g_music.Synth->Playing();
}

// A theme that ran longer than the retry time is followed at once. After index 11 the remainder
// gives 0.
void NextThemeIfDue() {
  if (ClockDiff(Clock(), Music.ThemeStartTime) > kThemeRetryMs)
    PlaySegment((Music.CurrentTheme + 1) % kThemeCount);
}

// Unhooking comes first because the device's thread renders through a raw pointer to the
// synthesizer; freeing it while hooked would leave that thread with a dangling pointer.
void ReleaseMusic() {
  if (g_music.Synth && !HookMusic(nullptr, nullptr)) {
    // The device's thread never came back from the synthesizer: it keeps it, and the game ends
    // without waiting for it.
    MusicNote("the music synthesizer does not answer; it is left behind");
    // Gives up ownership without destroying, so the reset below cannot free what the thread still
    // uses.
    static_cast<void>(g_music.Synth.release());
  }
  if (g_music.Synth) g_music.Synth->Stop();
  g_music = {};
}

}  // namespace vz
