// The music synthesizer: FluidSynth playing standard MIDI files with a General MIDI SoundFont.
// It makes no sound on its own: Render fills sample blocks, called by the audio device's music
// hook (HookMusic with RenderInto) or directly by a test. The main thread starts, stops, polls
// and sets the gain; Render runs on the device's thread. One lock guards the two sides.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vz {

// What is wrong with the outline of a standard MIDI file (its header and the lengths of its
// chunks), or empty when nothing is. The events inside the tracks are not looked at.
std::string MidiFileProblem(const std::string& midi);

class TMidiSynth {
 public:
  // A synthesizer rendering at sampleRate frames per second, with no SoundFont yet. nullptr,
  // with the reason in *error, when FluidSynth cannot make one.
  static std::unique_ptr<TMidiSynth> Create(int sampleRate, std::string* error);
  ~TMidiSynth();
  TMidiSynth(const TMidiSynth&) = delete;
  TMidiSynth& operator=(const TMidiSynth&) = delete;

  // Loads the instruments. Samples are read from the file as the instruments are first chosen,
  // so a large SoundFont costs little at start. False, with the reason, when it cannot be read;
  // the synthesizer then plays silently.
  bool LoadSoundFont(const std::string& path, std::string* error);

  // Stops whatever plays and plays the standard MIDI file held in `midi` once, from its start.
  // The bytes are copied. False when they are not a standard MIDI file.
  bool Play(const std::string& midi);
  // Stops the file and silences every voice at once.
  void Stop();
  // True while a file is playing; false once it has reached its end or was stopped.
  bool Playing();
  // Master gain, linear, relative to the synthesizer's nominal level (1 = nominal, 0 = silent).
  // It scales the finished output, reverb included, so 0 is silence at once; the change is
  // spread over one block so that it does not click.
  void SetGain(double gain);

  // Fills `frames` interleaved 16-bit stereo frames and moves the playing file on by that time.
  void Render(std::int16_t* stereo, int frames);
  // Render as a music source for HookMusic; user is the TMidiSynth.
  static void RenderInto(void* user, std::int16_t* stereo, int frames);

 private:
  TMidiSynth() = default;
  void DropPlayer();

  struct TFluid;
  std::unique_ptr<TFluid> fluid_;
  std::mutex lock_;
  std::atomic<float> gain_ = 1.0F;
  float renderedGain_ = 1.0F;  // the gain the last block ended with (device thread)
};

}  // namespace vz
