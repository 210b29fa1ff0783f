#include "platform/MidiSynth.h"

#include <algorithm>

namespace vz {

// The browser has no FluidSynth. This synthesizer keeps a song's time as the desktop's does, so
// that the music's rotation runs alike, but sounds nothing yet: the page is to play the themes
// as recordings rendered when the game is built.
struct TMidiSynth::TFluid {};

std::unique_ptr<TMidiSynth> TMidiSynth::Create(int sampleRate, std::string* /*error*/) {
  std::unique_ptr<TMidiSynth> synth(new TMidiSynth);
  synth->rate_ = sampleRate;
  return synth;
}

TMidiSynth::~TMidiSynth() = default;

// Nothing to load: there are no instruments here.
bool TMidiSynth::LoadSoundFont(const std::string& /*path*/, std::string* /*error*/,
                               const std::vector<TPlayedNote>* /*played*/, std::string* /*note*/) {
  return true;
}

bool TMidiSynth::Play(const TMidiSong& song) {
  song_.EndMicroseconds = song.EndMicroseconds;
  position_ = 0;
  playing_ = true;
  return true;
}

void TMidiSynth::Stop() { playing_ = false; }

void TMidiSynth::SetGain(double gain) { gain_ = static_cast<float>(std::max(gain, 0.0)); }

void TMidiSynth::SetEffects(bool /*on*/) {}

void TMidiSynth::Render(std::int16_t* stereo, int frames) {
  std::fill(stereo, stereo + 2 * frames, std::int16_t{0});
  position_ += static_cast<std::uint64_t>(frames);
  const std::uint64_t rate = static_cast<std::uint64_t>(rate_);
  if (playing_ && song_.EndMicroseconds * rate / 1000000 < position_) playing_ = false;
}

void TMidiSynth::RenderInto(void* user, std::int16_t* stereo, int frames) {
  static_cast<TMidiSynth*>(user)->Render(stereo, frames);
}

}  // namespace vz
