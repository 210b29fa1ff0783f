#include "platform/MidiSynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace vz {

namespace {

// FluidSynth's own default gain: its instruments are voiced to sound right there.
constexpr double kNominalGain = 0.2;
constexpr int kMaxBlockFrames = 8192;  // blocks are rendered in pieces of at most this

// Warnings (an instrument missing from the SoundFont, say) would be printed for every note;
// errors still reach stderr.
void QuietFluidLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, nullptr, nullptr);
  });
}

// A header chunk of six bytes followed by a track chunk. What lies inside the tracks is read as the
// file plays; a file that breaks off there simply ends.
bool LooksLikeMidi(const std::string& midi) {
  return midi.size() >= 22 && midi.compare(0, 8, std::string("MThd\0\0\0\x06", 8)) == 0 &&
         midi.compare(14, 4, "MTrk") == 0;
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return v;
}

}  // namespace

std::string MidiFileProblem(const std::string& midi) {
  if (!LooksLikeMidi(midi)) return "not a standard MIDI file";
  const std::size_t tracks =
      static_cast<std::uint8_t>(midi[10]) << 8 | static_cast<std::uint8_t>(midi[11]);
  std::size_t found = 0;
  for (std::size_t at = 14; at < midi.size();) {
    if (midi.size() - at < 8) return "a chunk header breaks off at byte " + std::to_string(at);
    const std::uint32_t length = BigEndian32(midi, at + 4);
    if (length > midi.size() - at - 8) {
      return "the chunk at byte " + std::to_string(at) + " runs past the end of the file";
    }
    if (midi.compare(at, 4, "MTrk") == 0) ++found;
    at += 8 + length;
  }
  if (found < tracks) {
    return std::to_string(found) + " of its " + std::to_string(tracks) + " tracks are there";
  }
  return {};
}

struct TMidiSynth::TFluid {
  fluid_settings_t* Settings = nullptr;
  fluid_synth_t* Synth = nullptr;
  fluid_player_t* Player = nullptr;  // the file playing or last played; a fresh one per Play
  std::vector<float> Block = std::vector<float>(2 * kMaxBlockFrames);  // device thread

  ~TFluid() {
    if (Player != nullptr) delete_fluid_player(Player);
    if (Synth != nullptr) delete_fluid_synth(Synth);
    if (Settings != nullptr) delete_fluid_settings(Settings);
  }
};

std::unique_ptr<TMidiSynth> TMidiSynth::Create(int sampleRate, std::string* error) {
  QuietFluidLog();
  std::unique_ptr<TMidiSynth> synth(new TMidiSynth);
  synth->fluid_ = std::make_unique<TFluid>();
  TFluid& f = *synth->fluid_;
  f.Settings = new_fluid_settings();
  if (f.Settings == nullptr) {
    *error = "cannot make the synthesizer's settings";
    return nullptr;
  }
  fluid_settings_setnum(f.Settings, "synth.sample-rate", sampleRate);
  fluid_settings_setnum(f.Settings, "synth.gain", kNominalGain);
  // A General MIDI SoundFont is large (about 150 MB for FluidR3); load only what the themes use.
  fluid_settings_setint(f.Settings, "synth.dynamic-sample-loading", 1);
  fluid_settings_setint(f.Settings, "synth.lock-memory", 0);
  // The files advance with the rendered samples, so they keep time with what is heard.
  fluid_settings_setstr(f.Settings, "player.timing-source", "sample");
  f.Synth = new_fluid_synth(f.Settings);
  if (f.Synth == nullptr) {
    *error = "cannot make the synthesizer";
    return nullptr;
  }
  return synth;
}

TMidiSynth::~TMidiSynth() = default;

bool TMidiSynth::LoadSoundFont(const std::string& path, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = path + ": no such SoundFont";
    return false;
  }
  std::lock_guard guard(lock_);
  if (fluid_synth_sfload(fluid_->Synth, path.c_str(), 1) == FLUID_FAILED) {
    *error = path + ": cannot read the SoundFont";
    return false;
  }
  return true;
}

void TMidiSynth::DropPlayer() {
  if (fluid_->Player == nullptr) return;
  delete_fluid_player(fluid_->Player);
  fluid_->Player = nullptr;
  // Every voice cut at once (a system reset alone only releases them), then controllers and
  // programs back to their defaults so that the next file starts clean. The reverb's tail is left
  // to die away.
  fluid_synth_all_sounds_off(fluid_->Synth, -1);
  fluid_synth_system_reset(fluid_->Synth);
}

bool TMidiSynth::Play(const std::string& midi) {
  std::lock_guard guard(lock_);
  DropPlayer();
  if (!LooksLikeMidi(midi)) return false;
  fluid_player_t* player = new_fluid_player(fluid_->Synth);
  if (player == nullptr) return false;
  fluid_->Player = player;
  return fluid_player_add_mem(player, midi.data(), midi.size()) == FLUID_OK &&
         fluid_player_play(player) == FLUID_OK;
}

void TMidiSynth::Stop() {
  std::lock_guard guard(lock_);
  DropPlayer();
}

bool TMidiSynth::Playing() {
  // No lock: only this thread replaces the player, and its status is read atomically, so the
  // once-a-frame poll never waits for a block being rendered.
  return fluid_->Player != nullptr &&
         fluid_player_get_status(fluid_->Player) == FLUID_PLAYER_PLAYING;
}

void TMidiSynth::SetGain(double gain) { gain_ = static_cast<float>(std::max(gain, 0.0)); }

void TMidiSynth::Render(std::int16_t* stereo, int frames) {
  std::lock_guard guard(lock_);
  float* block = fluid_->Block.data();
  while (frames > 0) {
    const int n = std::min(frames, kMaxBlockFrames);
    fluid_synth_write_float(fluid_->Synth, n, block, 0, 2, block, 1, 2);
    const float from = renderedGain_;
    const float to = gain_;
    for (int i = 0; i < n; ++i) {
      const float g = from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(n);
      for (int c = 0; c < 2; ++c) {
        const float v = std::clamp(block[2 * i + c] * g * 32767.0F, -32768.0F, 32767.0F);
        stereo[2 * i + c] = static_cast<std::int16_t>(std::lrint(v));
      }
    }
    renderedGain_ = to;
    stereo += 2 * n;
    frames -= n;
  }
}

void TMidiSynth::RenderInto(void* user, std::int16_t* stereo, int frames) {
  static_cast<TMidiSynth*>(user)->Render(stereo, frames);
}

}  // namespace vz
