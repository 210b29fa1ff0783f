#include "platform/MidiSynth.h"

#include <fluidsynth.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Terminal.h"
#include "platform/desktop/SharedLibrary.h"

namespace vz {

namespace {

// FluidSynth's own default gain: its instruments are voiced to sound right there.
constexpr double kNominalGain = 0.2;
constexpr int kMaxBlockFrames = 8192;  // blocks are rendered in pieces of at most this
// FluidSynth renders in steps of 64 frames; events are handed over between them.
constexpr int kPieceFrames = 64;
// The reverb: room size, damping and level 0..1, width 0..100 (how far apart the two channels'
// reverb is; the wider, the more of it a mono speaker loses).
constexpr double kReverbRoom = 0.3;
constexpr double kReverbDamp = 0.3;
constexpr double kReverbWidth = 0.3;
constexpr double kReverbLevel = 0.7;
// How far apart the two channels are left, 1 being as the themes pan their instruments: a little
// narrower, so that a theme that spreads its instruments wide keeps its level on a mono speaker
// (what the two channels do not share is what a mono speaker loses).
constexpr float kStereoWidth = 0.75F;

// FluidSynth, and GLib, which it brings along, are loaded when the first synthesizer is made,
// not with the program: their two dozen libraries would otherwise be mapped and linked before
// the program's first line runs, on the way to the first frame, while the synthesizer is made
// beside the start (PrepareAudio), and the loading with it.
#define VZ_FLUID_FUNCTIONS(X)     \
  X(delete_fluid_settings)        \
  X(delete_fluid_sfloader)        \
  X(delete_fluid_synth)           \
  X(fluid_set_log_function)       \
  X(fluid_settings_setint)        \
  X(fluid_settings_setnum)        \
  X(fluid_sfloader_set_callbacks) \
  X(fluid_synth_add_sfloader)     \
  X(fluid_synth_all_sounds_off)   \
  X(fluid_synth_cc)               \
  X(fluid_synth_channel_pressure) \
  X(fluid_synth_chorus_on)        \
  X(fluid_synth_get_polyphony)    \
  X(fluid_synth_get_voicelist)    \
  X(fluid_synth_key_pressure)     \
  X(fluid_synth_noteoff)          \
  X(fluid_synth_noteon)           \
  X(fluid_synth_pitch_bend)       \
  X(fluid_synth_program_change)   \
  X(fluid_synth_reverb_on)        \
  X(fluid_synth_set_bank_offset)  \
  X(fluid_synth_sfcount)          \
  X(fluid_synth_sfload)           \
  X(fluid_synth_sfunload)         \
  X(fluid_synth_system_reset)     \
  X(fluid_synth_write_float)      \
  X(fluid_voice_get_id)           \
  X(g_log_set_default_handler)    \
  X(new_fluid_defsfloader)        \
  X(new_fluid_settings)           \
  X(new_fluid_synth)

struct TFluidLibrary {
#define VZ_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
  VZ_FLUID_FUNCTIONS(VZ_FLUID_MEMBER)
#undef VZ_FLUID_MEMBER
};

TLoadedLibrary<TFluidLibrary> g_fluidLibrary;

// Loads the library once; false, with the reason in *error, when it or one of its functions is
// missing.
bool LoadFluidLibrary(std::string* error) {
  return LoadLibraryOnce(
             g_fluidLibrary, VZ_FLUIDSYNTH_LIBRARY,
             [](void* library, TFluidLibrary& table, std::string* missing) {
#define VZ_FLUID_LOAD(name) \
  LibraryFunction(library, VZ_FLUIDSYNTH_LIBRARY, #name, &table.name, missing);
               VZ_FLUID_FUNCTIONS(VZ_FLUID_LOAD)
#undef VZ_FLUID_LOAD
             },
             error) != nullptr;
}

// The library's functions: valid once LoadFluidLibrary has succeeded.
const TFluidLibrary& Fl() { return g_fluidLibrary.Functions; }

// Warnings (an instrument missing from the SoundFont, say) would be printed for every note;
// errors reach stderr as the program's own messages. So do those of FluidSynth's DLS reader
// (libinstpatch), which go through GLib's log: GLib's debug and info lines stay unsaid, as its own
// handler keeps them.
void RouteFluidLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    Fl().g_log_set_default_handler(
        [](const gchar*, GLogLevelFlags level, const gchar* message, gpointer) {
          if ((level & (G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG)) != 0) return;
          PrintMessage(std::string("FluidSynth: ") + (message != nullptr ? message : ""));
        },
        nullptr);
    for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG})
      Fl().fluid_set_log_function(level, nullptr, nullptr);
    for (int level : {FLUID_PANIC, FLUID_ERR}) {
      Fl().fluid_set_log_function(
          level,
          [](int, const char* message, void*) {
            PrintMessage(std::string("FluidSynth: ") + (message != nullptr ? message : ""));
          },
          nullptr);
    }
  });
}

void Send(fluid_synth_t* synth, const TMidiEvent& e) {
  const int channel = e.Status & 0x0F;
  switch (e.Status & 0xF0) {
    case 0x80:
      Fl().fluid_synth_noteoff(synth, channel, e.Data1);
      break;
    case 0x90:
      if (e.Data2 == 0) {
        Fl().fluid_synth_noteoff(synth, channel, e.Data1);
      } else {
        Fl().fluid_synth_noteon(synth, channel, e.Data1, e.Data2);
      }
      break;
    case 0xA0:
      Fl().fluid_synth_key_pressure(synth, channel, e.Data1, e.Data2);
      break;
    case 0xB0:
      Fl().fluid_synth_cc(synth, channel, e.Data1, e.Data2);
      break;
    case 0xC0:
      Fl().fluid_synth_program_change(synth, channel, e.Data1);
      break;
    case 0xD0:
      Fl().fluid_synth_channel_pressure(synth, channel, e.Data1);
      break;
    case 0xE0:
      Fl().fluid_synth_pitch_bend(synth, channel, e.Data1 | e.Data2 << 7);
      break;
    default:
      break;
  }
}

constexpr int kMidiChannels = 16;
// A bank far above any a SoundFont holds: while the SoundFont's banks are moved up by it, a
// reset finds no instrument to put on the channels, so it loads none.
constexpr int kHiddenBankOffset = 1 << 14;

// The channels on which `song` sounds a note before it chooses a program: they play the
// instrument a reset puts on every channel (bit n is channel n).
std::uint16_t ChannelsOnResetProgram(const TMidiSong& song) {
  std::uint16_t chosen = 0, needed = 0;
  for (const TMidiEvent& e : song.Events) {
    const auto bit = static_cast<std::uint16_t>(1U << (e.Status & 0x0F));
    if ((e.Status & 0xF0) == 0xC0) chosen |= bit;
    if ((e.Status & 0xF0) == 0x90 && e.Data2 != 0 && (chosen & bit) == 0) needed |= bit;
  }
  return needed;
}

// SoundFont subsets, served to FluidSynth as files. FluidSynth opens a SoundFont by name when it
// loads it and again whenever an instrument's samples are loaded (on the device's thread), and
// its file callbacks are told nothing but the name. A subset holds the whole file's bytes up to
// the end of the samples, at the same offsets (platform/SoundFontSubset.h): once loaded, it reads
// its samples from the whole file as it would from itself. So only the thread loading a subset is
// served the subset, and every subset of a file goes by one name, the file's own with
// kSubsetSuffix: FluidSynth's sample cache, which knows samples by file name and place, then
// keeps one copy of a sample that several parts play (the part ringing out and the next one).
// Any other name is a plain file.
constexpr std::string_view kSubsetSuffix = "#subset";

struct TSubsetLoad {
  std::string Name;  // the whole file's path with kSubsetSuffix
  TSoundFontSubset Subset;
};

// The subset this thread is loading, for the length of its fluid_synth_sfload.
thread_local std::shared_ptr<const TSubsetLoad> t_loading;

// An open file: a subset with the reading position in it, or a plain file.
struct TOpenFile {
  std::shared_ptr<const TSubsetLoad> Served;
  std::FILE* File = nullptr;  // the subset's original, or the plain file
  std::uint64_t Position = 0;
};

void* OpenFile(const char* name) {
  auto open = std::make_unique<TOpenFile>();
  std::string_view path = name;
  if (path.ends_with(kSubsetSuffix)) {
    path.remove_suffix(kSubsetSuffix.size());
    if (t_loading && t_loading->Name == name) open->Served = t_loading;
  }
  open->File = std::fopen(std::string(path).c_str(), "rb");
  return open->File == nullptr ? nullptr : open.release();
}

int ReadFile(void* buffer, fluid_long_long_t count, void* handle) {
  TOpenFile& f = *static_cast<TOpenFile*>(handle);
  if (count < 0) return FLUID_FAILED;
  const auto n = static_cast<std::size_t>(count);
  if (!f.Served) return std::fread(buffer, 1, n, f.File) == n ? FLUID_OK : FLUID_FAILED;
  const bool read =
      ReadSoundFontSubset(f.Served->Subset, f.Position, n, static_cast<char*>(buffer),
                          [&](std::uint64_t offset, std::size_t size, char* out) {
                            return fseeko(f.File, static_cast<off_t>(offset), SEEK_SET) == 0 &&
                                   std::fread(out, 1, size, f.File) == size;
                          });
  if (!read) return FLUID_FAILED;
  f.Position += n;
  return FLUID_OK;
}

int SeekFile(void* handle, fluid_long_long_t offset, int origin) {
  TOpenFile& f = *static_cast<TOpenFile*>(handle);
  if (!f.Served)
    return fseeko(f.File, static_cast<off_t>(offset), origin) == 0 ? FLUID_OK : FLUID_FAILED;
  const auto size = static_cast<fluid_long_long_t>(f.Served->Subset.Size);
  fluid_long_long_t from = 0;
  if (origin == SEEK_CUR) from = static_cast<fluid_long_long_t>(f.Position);
  if (origin == SEEK_END) from = size;
  if (offset < -from || offset > size - from) return FLUID_FAILED;
  f.Position = static_cast<std::uint64_t>(from + offset);
  return FLUID_OK;
}

fluid_long_long_t TellFile(void* handle) {
  const TOpenFile& f = *static_cast<TOpenFile*>(handle);
  return f.Served ? static_cast<fluid_long_long_t>(f.Position) : ftello(f.File);
}

int CloseFile(void* handle) {
  std::unique_ptr<TOpenFile> f(static_cast<TOpenFile*>(handle));
  return std::fclose(f->File) == 0 ? FLUID_OK : FLUID_FAILED;
}

// A SoundFont in the synthesizer: FluidSynth's id for it, the file it comes from, and whether it
// is the whole file.
struct TLoadedSoundFont {
  int Id = 0;
  std::string Path;
  bool Whole = false;
};

// A SoundFont let go of while notes it started still ring under the next song: a reset releases
// the notes sounding rather than cutting them, and FluidSynth frees a SoundFont only once none of
// its samples sounds (else it retries on a thread of its own). So it is kept, out of reach of
// programs, until no voice older than its last note plays (FluidSynth numbers notes in order).
struct TRingingSoundFont {
  TLoadedSoundFont SoundFont;
  unsigned int LastNote = 0;
};

}  // namespace

// The SoundFonts change on the main thread (LoadSoundFont, Play); the ringing ones go on the
// device's thread. Both with the synthesizer's lock held.
struct TMidiSynth::TFluid {
  fluid_settings_t* Settings = nullptr;
  fluid_synth_t* Synth = nullptr;
  std::vector<float> Block = std::vector<float>(2 * kMaxBlockFrames);  // device thread
  std::vector<fluid_voice_t*> Voices;         // room for every voice, to list the ones playing
  std::optional<TLoadedSoundFont> SoundFont;  // what the songs play
  // LoadSoundFont's choice for the next Play (an empty one: none), out of reach until then.
  std::optional<std::optional<TLoadedSoundFont>> Next;
  std::vector<TRingingSoundFont> Ringing;

  ~TFluid() {
    if (Synth != nullptr) Fl().delete_fluid_synth(Synth);
    if (Settings != nullptr) Fl().delete_fluid_settings(Settings);
  }

  // Unloads a SoundFont that nothing sounds and that no channel plays.
  void Unload(const TLoadedSoundFont& soundFont) {
    Fl().fluid_synth_sfunload(Synth, soundFont.Id, 0);
  }

  // The SoundFont the next Play gives the songs, if any.
  const TLoadedSoundFont* Upcoming() const {
    if (Next) return *Next ? &**Next : nullptr;
    return SoundFont ? &*SoundFont : nullptr;
  }

  // The voices playing; each one's id is that of the note it sounds.
  std::span<fluid_voice_t* const> PlayingVoices() {
    Fl().fluid_synth_get_voicelist(Synth, Voices.data(), static_cast<int>(Voices.size()), -1);
    const auto end = std::find(Voices.begin(), Voices.end(), nullptr);
    return {Voices.begin(), end};
  }

  // Chooses what the next Play loads; one chosen before and never played goes at once.
  void Choose(std::optional<TLoadedSoundFont> soundFont) {
    if (Next && *Next) Unload(**Next);
    Next = std::move(soundFont);
  }

  // At Play: the chosen SoundFont takes over from the one the songs played, which rings out.
  void TakeOverNext() {
    if (!Next) return;
    if (SoundFont) {
      unsigned int last = 0;
      for (const fluid_voice_t* v : PlayingVoices())
        last = std::max(last, Fl().fluid_voice_get_id(v));
      Fl().fluid_synth_set_bank_offset(Synth, SoundFont->Id, kHiddenBankOffset);
      Ringing.push_back({std::move(*SoundFont), last});
    }
    SoundFont = std::move(*Next);
    Next.reset();
    LetGoOfSilentOnes();
  }

  // Unloads the ringing SoundFonts none of whose notes sounds any more.
  void LetGoOfSilentOnes() {
    if (Ringing.empty()) return;
    std::optional<unsigned int> oldest;
    for (const fluid_voice_t* v : PlayingVoices())
      oldest = std::min(oldest.value_or(Fl().fluid_voice_get_id(v)), Fl().fluid_voice_get_id(v));
    std::erase_if(Ringing, [&](const TRingingSoundFont& r) {
      if (oldest && *oldest <= r.LastNote) return false;
      Unload(r.SoundFont);
      return true;
    });
  }
};

std::unique_ptr<TMidiSynth> TMidiSynth::Create(int sampleRate, std::string* error) {
  if (!LoadFluidLibrary(error)) return nullptr;
  RouteFluidLog();
  std::unique_ptr<TMidiSynth> synth(new TMidiSynth);
  synth->rate_ = sampleRate;
  synth->fluid_ = std::make_unique<TFluid>();
  TFluid& f = *synth->fluid_;
  f.Settings = Fl().new_fluid_settings();
  if (f.Settings == nullptr) {
    *error = "cannot make the synthesizer's settings";
    return nullptr;
  }
  Fl().fluid_settings_setnum(f.Settings, "synth.sample-rate", sampleRate);
  Fl().fluid_settings_setnum(f.Settings, "synth.gain", kNominalGain);
  // A General MIDI SoundFont is large (about 150 MB for FluidR3); load only what the themes use.
  Fl().fluid_settings_setint(f.Settings, "synth.dynamic-sample-loading", 1);
  Fl().fluid_settings_setint(f.Settings, "synth.lock-memory", 0);
  // No chorus: FluidSynth's puts the two channels partly in opposite phase, so that a lead
  // thins out, or all but vanishes, when a mono speaker adds them up.
  Fl().fluid_settings_setint(f.Settings, "synth.chorus.active", 0);
  // A small, soft room with a narrow spread: enough reverb to join the notes, not so much that it
  // blurs a quick theme or drops away in mono.
  Fl().fluid_settings_setint(f.Settings, "synth.reverb.active", 1);
  Fl().fluid_settings_setnum(f.Settings, "synth.reverb.room-size", kReverbRoom);
  Fl().fluid_settings_setnum(f.Settings, "synth.reverb.damp", kReverbDamp);
  Fl().fluid_settings_setnum(f.Settings, "synth.reverb.width", kReverbWidth);
  Fl().fluid_settings_setnum(f.Settings, "synth.reverb.level", kReverbLevel);
  f.Synth = Fl().new_fluid_synth(f.Settings);
  if (f.Synth == nullptr) {
    *error = "cannot make the synthesizer";
    return nullptr;
  }
  f.Voices.resize(static_cast<std::size_t>(Fl().fluid_synth_get_polyphony(f.Synth)) + 1);
  // SoundFonts are read through our own file callbacks, which serve the subsets; the synthesizer
  // tries the loader added last first.
  fluid_sfloader_t* loader = Fl().new_fluid_defsfloader(f.Settings);
  if (loader == nullptr || Fl().fluid_sfloader_set_callbacks(loader, OpenFile, ReadFile, SeekFile,
                                                             TellFile, CloseFile) != FLUID_OK) {
    if (loader != nullptr) Fl().delete_fluid_sfloader(loader);
    *error = "cannot make the SoundFont loader";
    return nullptr;
  }
  Fl().fluid_synth_add_sfloader(f.Synth, loader);
  return synth;
}

TMidiSynth::~TMidiSynth() = default;

bool TMidiSynth::LoadSoundFont(const std::string& path, std::string* error,
                               const std::vector<TPlayedNote>* played, std::string* note) {
  TFluid& f = *fluid_;
  if (const TLoadedSoundFont* next = f.Upcoming(); next && next->Path == path && next->Whole)
    return true;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = path + ": no such SoundFont";
    std::lock_guard guard(lock_);
    f.Choose(std::nullopt);
    return false;
  }
  std::shared_ptr<TSubsetLoad> subset;
  if (played != nullptr) {
    subset = std::make_shared<TSubsetLoad>();
    subset->Name = path + std::string(kSubsetSuffix);
    std::ifstream file(path, std::ios::binary);
    const std::uint64_t size = std::filesystem::file_size(path, ec);
    std::string problem = !file || ec ? "cannot be opened"
                                      : MakeSoundFontSubset(file, size, *played, &subset->Subset);
    if (!problem.empty()) {
      subset.reset();
      if (note != nullptr) *note = path + ": loaded whole, " + problem;
    }
  }
  std::lock_guard guard(lock_);
  // Loaded without choosing any instrument, and out of reach of the song playing: Play chooses
  // the ones a song plays.
  int id = FLUID_FAILED;
  if (subset) {
    t_loading = subset;
    id = Fl().fluid_synth_sfload(f.Synth, subset->Name.c_str(), 0);
    t_loading.reset();
    if (id == FLUID_FAILED && note != nullptr)
      *note = path + ": loaded whole, its subset did not load";
  }
  const bool whole = id == FLUID_FAILED;
  if (whole) id = Fl().fluid_synth_sfload(f.Synth, path.c_str(), 0);
  if (id == FLUID_FAILED) {
    *error = path + ": cannot read the SoundFont";
    f.Choose(std::nullopt);
    return false;
  }
  Fl().fluid_synth_set_bank_offset(f.Synth, id, kHiddenBankOffset);
  f.Choose(TLoadedSoundFont{id, path, whole});
  return true;
}

int TMidiSynth::SoundFontCount() const { return Fl().fluid_synth_sfcount(fluid_->Synth); }

void TMidiSynth::Silence(std::uint16_t resetProgramChannels) {
  // Every voice sounding is released (the reset turns FluidSynth's cut into a release, so that
  // the last notes ring out under the next song), then controllers and programs go back to their
  // defaults so that the next song starts clean. The reverb's tail is left to die away too.
  //
  // A reset puts the SoundFont's first instrument (a grand piano, megabytes of samples)
  // on every channel, and with samples loaded as instruments are chosen, it would be read and
  // kept although a song seldom plays it. So the reset runs with the SoundFont's banks out of
  // reach, and the first instrument goes back only on the channels that play it.
  const std::optional<TLoadedSoundFont>& soundFont = fluid_->SoundFont;
  Fl().fluid_synth_all_sounds_off(fluid_->Synth, -1);
  if (soundFont) Fl().fluid_synth_set_bank_offset(fluid_->Synth, soundFont->Id, kHiddenBankOffset);
  Fl().fluid_synth_system_reset(fluid_->Synth);
  if (!soundFont) return;
  Fl().fluid_synth_set_bank_offset(fluid_->Synth, soundFont->Id, 0);
  for (int channel = 0; channel < kMidiChannels; ++channel) {
    if ((resetProgramChannels >> channel & 1U) != 0)
      Fl().fluid_synth_program_change(fluid_->Synth, channel, 0);
  }
}

bool TMidiSynth::Play(const TMidiSong& song) {
  TMidiSong copy = song;  // made before the device's thread is held up
  const std::uint16_t resetProgramChannels = ChannelsOnResetProgram(copy);
  std::unique_lock guard(lock_, std::chrono::milliseconds(kHandoverWaitMs));
  if (!guard.owns_lock()) return false;
  fluid_->TakeOverNext();
  Silence(resetProgramChannels);
  song_ = std::move(copy);
  next_ = 0;
  position_ = 0;
  playing_ = true;
  return true;
}

void TMidiSynth::Stop() {
  playing_ = false;
  std::unique_lock guard(lock_, std::chrono::milliseconds(kHandoverWaitMs));
  if (!guard.owns_lock()) return;
  song_ = {};
  next_ = 0;
  Silence(0);
}

void TMidiSynth::SetGain(double gain) { gain_ = static_cast<float>(std::max(gain, 0.0)); }

void TMidiSynth::RenderPiece(float* block, int frames) {
  const std::uint64_t end = position_ + static_cast<std::uint64_t>(frames);
  const std::uint64_t rate = static_cast<std::uint64_t>(rate_);
  for (int sent = 0; next_ < song_.Events.size() && sent < kMaxEventsPerPiece; ++sent) {
    const TMidiEvent& e = song_.Events[next_];
    if (e.Microseconds * rate / 1000000 >= end) break;
    Send(fluid_->Synth, e);
    ++next_;
  }
  Fl().fluid_synth_write_float(fluid_->Synth, frames, block, 0, 2, block, 1, 2);
  position_ = end;
  if (playing_ && next_ == song_.Events.size() && song_.EndMicroseconds * rate / 1000000 < end)
    playing_ = false;
}

void TMidiSynth::SetEffects(bool on) {
  std::lock_guard guard(lock_);
  Fl().fluid_synth_reverb_on(fluid_->Synth, -1, on ? 1 : 0);
  Fl().fluid_synth_chorus_on(fluid_->Synth, -1, on ? 1 : 0);
}

void TMidiSynth::Render(std::int16_t* stereo, int frames) {
  std::lock_guard guard(lock_);
  float* block = fluid_->Block.data();
  while (frames > 0) {
    const int n = std::min(frames, kMaxBlockFrames);
    for (int at = 0; at < n; at += kPieceFrames)
      RenderPiece(block + 2 * at, std::min(kPieceFrames, n - at));
    const float to = gain_;
    const float from = renderedGain_.value_or(to);
    for (int i = 0; i < n; ++i) {
      const float g = from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(n);
      const float mid = (block[2 * i] + block[2 * i + 1]) / 2;
      const float side = (block[2 * i] - block[2 * i + 1]) / 2 * kStereoWidth;
      for (int c = 0; c < 2; ++c) {
        const float v = (c == 0 ? mid + side : mid - side) * g * 32767.0F;
        stereo[2 * i + c] =
            static_cast<std::int16_t>(std::lrint(std::clamp(v, -32768.0F, 32767.0F)));
      }
    }
    renderedGain_ = to;
    stereo += 2 * n;
    frames -= n;
  }
  fluid_->LetGoOfSilentOnes();
}

void TMidiSynth::RenderInto(void* user, std::int16_t* stereo, int frames) {
  static_cast<TMidiSynth*>(user)->Render(stereo, frames);
}

}  // namespace vz
