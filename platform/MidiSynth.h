// The music synthesizer: FluidSynth with a General MIDI SoundFont, driven by a sequencer of our
// own that plays a TMidiSong (platform/MidiFile.h). It makes no sound on its own: Render fills
// sample blocks, called by the audio device's music hook (HookMusic with RenderInto) or directly
// by a test. The main thread starts, stops, polls and sets the gain; Render runs on the device's
// thread.
//
// Render's work is bounded by construction: it hands the synthesizer only the events due inside
// the block, at most kMaxEventsPerPiece for each 64 frames (later ones wait for the next piece),
// so no song, however damaged, can hold the device's thread. The main thread waits for a block
// being rendered at most kHandoverWaitMs; past that it gives up rather than hang.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/MidiFile.h"
#include "platform/SoundFontSubset.h"

namespace vz {

inline constexpr int kMaxEventsPerPiece = 64;
inline constexpr int kHandoverWaitMs = 500;

class TMidiSynth {
 public:
  // A synthesizer rendering at sampleRate frames per second, with no SoundFont yet. nullptr,
  // with the reason in *error, when FluidSynth cannot make one.
  static std::unique_ptr<TMidiSynth> Create(int sampleRate, std::string* error);
  ~TMidiSynth();
  TMidiSynth(const TMidiSynth&) = delete;
  TMidiSynth& operator=(const TMidiSynth&) = delete;

  // Loads the instruments the songs play from the next Play on; the song playing keeps the ones
  // it has. Samples are read from the file as the instruments are first chosen, so a large
  // SoundFont costs little at start. False, with the reason, when it cannot be read; the songs
  // from the next Play on then play silently.
  //
  // With `played`, only the part of the SoundFont that those notes sound is loaded
  // (platform/SoundFontSubset.h): they sound exactly as with the whole file, other notes may not
  // sound at all, and the instruments cost a fraction of the memory. When the file cannot be cut
  // down (damaged, or shaped otherwise than expected), it is loaded whole, and *note says why;
  // once the whole of `path` is loaded, it sounds every note and stays.
  //
  // The instruments loaded before are let go of at the next Play, once the last of their notes
  // has stopped ringing under the next song (the device's thread sees to it as it renders).
  bool LoadSoundFont(const std::string& path, std::string* error,
                     const std::vector<TPlayedNote>* played = nullptr, std::string* note = nullptr);
  // The SoundFonts held: the one the songs play, one loaded for the next Play, and those whose
  // notes still ring. For the tests.
  int SoundFontCount() const;

  // Silences every voice and plays `song` once, from its start, with every channel reset. False
  // when the rendering thread did not let go of the synthesizer in time; nothing changed then.
  bool Play(const TMidiSong& song);
  // Stops the song and silences every voice at once.
  void Stop();
  // True from Play until the song's last event has been rendered, or until Stop. Release tails
  // and the reverb go on sounding after it: the next song may start over them.
  bool Playing() const { return playing_; }
  // Master gain, linear, relative to the synthesizer's nominal level (1 = nominal, 0 = silent).
  // It scales the finished output, reverb included. The first block is rendered at the gain set
  // by then; later changes are spread over one block so that they do not click.
  void SetGain(double gain);
  // Reverb and chorus on (as made) or off. Without a SoundFont nothing sounds, but the effects
  // still run over the silence; a synthesizer nobody hears turns them off.
  void SetEffects(bool on);

  // Fills `frames` interleaved 16-bit stereo frames and moves the song on by that time.
  void Render(std::int16_t* stereo, int frames);
  // Render as a music source for HookMusic; user is the TMidiSynth.
  static void RenderInto(void* user, std::int16_t* stereo, int frames);

 private:
  TMidiSynth() = default;
  // Cuts every voice and resets every channel; the channels in the mask (bit n is channel n) get
  // the SoundFont's first instrument back, the others have none until a program is chosen.
  void Silence(std::uint16_t resetProgramChannels);
  void RenderPiece(float* block, int frames);

  struct TFluid;
  std::unique_ptr<TFluid> fluid_;
  int rate_ = 0;
  std::timed_mutex lock_;  // guards the synthesizer and the song's place
  TMidiSong song_;
  std::size_t next_ = 0;        // the first event not yet handed to the synthesizer
  std::uint64_t position_ = 0;  // frames rendered since the song started
  std::atomic<bool> playing_ = false;
  std::atomic<float> gain_ = 1.0F;
  std::optional<float> renderedGain_;  // the gain the last block ended with (device thread)
};

}  // namespace vz
