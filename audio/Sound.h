// The sound effects: twenty effects loaded from wave files at start-up, each into a buffer of its
// own on the audio device, and played by number at one volume setting. Every request is also
// recorded, in order, so tests and the state dump can tell what the game asked to hear, with or
// without a device.
//
// The effect buffers live from InitSound (start-up) to ReleaseSound (ReleaseAll); they are
// never reloaded. Everything here runs on the main thread, but ReadWaves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/WaveFile.h"

namespace vz {

// Effect numbers.
enum TSoundEffect : int {
  sndYouAreGood = 0,
  sndSpectacular = 1,
  sndSmashing = 2,
  sndPerfect = 3,
  sndGreat = 4,
  sndFantastic = 5,
  sndExcellent = 6,
  sndWarning = 7,
  sndLineAdd = 8,
  sndLevelDone = 9,
  sndWellDone = 10,
  sndGoodJob = 11,
  sndMenuChange = 12,
  sndMenuEnter = 13,
  sndMenuMove = 14,
  sndGameOver = 15,
  sndFigureFall = 16,
  sndNewGame = 17,
  sndLineDel = 18,
  sndLineDelLow = 19,
};

inline constexpr int kSoundCount = 20;

// The effects' files in the folder "sounds/", by effect number.
extern const std::array<const char*, kSoundCount> SoundFiles;

// The effects' volume and whether there is a device to play them. One record lives for the whole
// run: the settings set Volume at start-up (the options page changes it); Available is set by
// InitSound and cleared by ReleaseSound, and every sound and music operation checks it.
struct TSoundEffects {
  int Volume = 0;          // volume step 0 (silent) to 9
  bool Available = false;  // the audio device is open
};

extern TSoundEffects SoundEffects;

// Each step's volume in hundredths of a decibel: 0 is the effect as recorded, -10000 silence.
extern const std::array<int, 10> SoundVolumeTable;

// Linear gain of a volume in hundredths of a decibel; -10000 and below is exactly 0 (silence).
double DecibelGain(int hundredths);
// The effects' linear gain for a SoundEffects.Volume step (steps outside 0..9 take the nearest
// one).
double SoundVolumeGain(int step);

// The twenty effects' files read and checked, in slot order; an empty one could not be read.
// Touches nothing but the files, so it may run on any thread.
using TReadWaves = std::array<std::optional<TWaveData>, kSoundCount>;
TReadWaves ReadWaves();

// Opens the audio device and loads the twenty effects (from `read` where given: read ahead by
// ReadWaves). False when there is no device; a missing or unreadable effect does not make it fail
// (that effect and the ones after it stay silent).
bool InitSound(TReadWaves* read = nullptr);
// Loads effects 0..19 in order (from `read` where given), stopping at the first that fails. True
// when all twenty loaded.
bool LoadSounds(TReadWaves* read = nullptr);
// Loads "sounds/<name>" into effect slot `slot`. False when the file is missing, is not a wave
// file the game can read, or the device cannot take it.
bool LoadWave(int slot, const std::string& name);
// Copies count bytes of source into the slot's buffer from offset on, and hands them to the
// device. False when the range lies outside the buffer or the device refuses the samples.
bool FillSoundBuffer(int slot, std::size_t offset, const std::uint8_t* source, std::size_t count);
// Sets every loaded effect to the volume of SoundEffects.Volume (the options menu calls it after a
// change).
void ApplySoundVolume();
// Frees the effects and closes the audio device; SoundEffects.Available becomes false. Safe to
// repeat.
void ReleaseSound();

struct TSoundRequest {
  int Effect = 0;
  bool FromStart = false;
  bool operator==(const TSoundRequest&) const = default;
};

// Plays effect 0..19; from its start when restart is true, otherwise an effect still sounding
// keeps sounding. Recorded even when there is no device or the effect is not loaded.
void PlaySound(int effect, bool restart);

// What PlaySound was asked, oldest first: at most the latest kSoundRequestsKept requests (when
// the record is full, its older half is dropped).
inline constexpr std::size_t kSoundRequestsKept = 8192;
const std::vector<TSoundRequest>& SoundRequests();
void ClearSoundRequests();

}  // namespace vz
