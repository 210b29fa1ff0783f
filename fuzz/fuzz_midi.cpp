// A music theme as the game plays it: read by the game's own MIDI reader and, when it is
// accepted, played by the game's sequencer into FluidSynth with the General MIDI SoundFont, at the
// volume the menu starts with, for a bounded stretch of rendered sound, then stopped. Every block
// must come back: the sequencer hands the synthesizer a bounded number of events per block.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "audio/Music.h"
#include "platform/MidiFile.h"
#include "platform/MidiSynth.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlockFrames = 1024;  // as the audio device asks for them
constexpr int kBlocks = 16;         // about 0.4 s of music per input

std::unique_ptr<vz::TMidiSynth> g_synth;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  g_synth = vz::TMidiSynth::Create(kRate, &error);
  if (!g_synth || !g_synth->LoadSoundFont(vz::kDefaultSoundFont, &error)) {
    std::fprintf(stderr, "fuzz_midi: %s\n", error.c_str());
    std::abort();
  }
  g_synth->SetGain(vz::MusicVolumeGain(9));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string midi(reinterpret_cast<const char*>(data), size);
  vz::TMidiSong song;
  if (!vz::ReadMidiSong(midi, &song).empty()) return 0;  // the game skips it
  if (!g_synth->Play(song)) std::abort();
  std::array<std::int16_t, 2 * kBlockFrames> block{};
  for (int i = 0; i < kBlocks && g_synth->Playing(); ++i)
    g_synth->Render(block.data(), kBlockFrames);
  g_synth->Stop();
  if (g_synth->Playing()) std::abort();
  return 0;
}
