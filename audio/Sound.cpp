/*
 * Reads the effect wave files, places them in the audio device's slots and plays them on request.
 * ReadWaves only reads and parses, so it can run before the device is open; InitSound then opens
 * the device and hands those waves, or freshly read ones, to PlaceWave slot by slot. SoundEffects
 * carries the volume step and whether a device is open. Play requests are recorded whether or not
 * they can be heard.
 */
#include "audio/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "audio/WaveFile.h"
#include "platform/AudioDevice.h"
#include "platform/Checked.h"
#include "platform/Files.h"
#include "platform/Terminal.h"

namespace vz {

// The position here is the effect's slot number, which PlaySound takes, so reordering the names
// changes which sound plays.
const std::array<const char*, kSoundCount> SoundFiles = {
    "youaregood.wav", "spectacular.wav", "smashing.wav",   "perfect.wav",   "great.wav",
    "fantastic.wav",  "excellent.wav",   "warning.wav",    "lineadd.wav",   "leveldone.wav",
    "welldone.wav",   "goodjob.wav",     "menuchange.wav", "menuenter.wav", "menumove.wav",
    "gameover.wav",   "figurefall.wav",  "newgame.wav",    "linedel.wav",   "linedellow.wav",
};

TSoundEffects SoundEffects;
const std::array<int, 10> SoundVolumeTable = {-10000, -1900, -1500, -1300, -1100,
                                              -900,   -750,  -500,  -200,  0};

namespace {

constexpr int kSilence = -10000;

std::vector<TSoundRequest> g_requests;

}  // namespace

double DecibelGain(int hundredths) {
  // The formula alone would give 0.00001 for -10000, not true silence; -1900 gives 10^-0.95, about
  // 0.11.
  if (hundredths <= kSilence) return 0.0;
  return std::pow(10.0, hundredths / 2000.0);
}

double SoundVolumeGain(int step) {
  return DecibelGain(SoundVolumeTable[static_cast<std::size_t>(std::clamp(step, 0, 9))]);
}

namespace {

// "sounds/<name>" read and checked; empty when it is missing, unreadable or no wave file the game
// reads.
std::optional<TWaveData> ReadWave(const std::string& name) {
  std::optional<std::string> bytes;
  try {
    bytes = ReadFileIfExists("sounds/" + name);
  } catch (const std::exception&) {
    return std::nullopt;  // unreadable: the effect stays silent
  }
  TWaveData wave;
  if (!bytes || !ParseWave(*bytes, wave)) return std::nullopt;
  return wave;
}

// Puts a wave into effect slot `slot`. False when there is none or the device cannot take it.
bool PlaceWave(int slot, const std::optional<TWaveData>& read) {
  if (!read) return false;
  const TWaveData& wave = *read;
  // The rate is capped before the cast because a larger unsigned value would not fit an int.
  const TPcmFormat format{wave.Channels,
                          static_cast<int>(std::min<std::uint32_t>(wave.SamplesPerSec, INT32_MAX)),
                          wave.BitsPerSample};
  if (!CreateEffect(slot, format, wave.Samples.size())) return false;
  if (!FillSoundBuffer(slot, 0, wave.Samples.data(), wave.Samples.size())) {
    // Without this the slot would stay created but unfilled.
    FreeEffect(slot);
    return false;
  }
  SetEffectGain(slot, SoundVolumeGain(SoundEffects.Volume));
  return true;
}

}  // namespace

// Prints nothing: a bad file just leaves its entry empty, and LoadSounds names it later.
TReadWaves ReadWaves() {
  TReadWaves waves;
  for (int i = 0; i < kSoundCount; ++i) {
    waves[static_cast<std::size_t>(i)] = ReadWave(SoundFiles[static_cast<std::size_t>(i)]);
  }
  return waves;
}

bool InitSound(TReadWaves* read) {
  ReleaseSound();
  std::string error;
  if (!OpenAudioDevice(&error)) {
    PrintMessage("no sound (" + error + ")");
    return false;
  }
  // Stays true even if LoadSounds stops early, since its result is ignored: effects already placed
  // still play.
  SoundEffects.Available = true;
  LoadSounds(read);
  return true;
}

bool LoadSounds(TReadWaves* read) {
  for (int i = 0; i < kSoundCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const char* name = SoundFiles[at];
    // With waves read ahead, an empty entry counts as a failure and the file is not tried again.
    if (!(read ? PlaceWave(i, (*read)[at]) : LoadWave(i, name))) {
      PrintMessage(std::string("sounds/") + name +
                   " cannot be loaded; it and the effects after it stay silent");
      return false;
    }
  }
  return true;
}

bool LoadWave(int slot, const std::string& name) { return PlaceWave(slot, ReadWave(name)); }

bool FillSoundBuffer(int slot, std::size_t offset, const std::uint8_t* source, std::size_t count) {
  std::uint8_t* region = LockEffect(slot, offset, count);
  if (region == nullptr) return false;
  // An empty wave may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (count != 0) std::memcpy(region, source, count);
  return UnlockEffect(slot);
}

void ApplySoundVolume() {
  const double gain = SoundVolumeGain(SoundEffects.Volume);
  for (int i = 0; i < kSoundCount; ++i) {
    if (EffectLoaded(i)) SetEffectGain(i, gain);
  }
}

void ReleaseSound() {
  CloseAudioDevice();
  SoundEffects.Available = false;
}

void PlaySound(int effect, bool restart) {
  CheckRange(effect, 0, kSoundCount - 1);
  // A long run keeps only the latest requests, so the record cannot grow without end.
  if (g_requests.size() >= kSoundRequestsKept) {
    // Dropping the older half at once keeps the costly shift of the remaining entries rare.
    g_requests.erase(g_requests.begin(),
                     g_requests.begin() + static_cast<std::ptrdiff_t>(kSoundRequestsKept / 2));
  }
  g_requests.push_back({effect, restart});
  if (SoundEffects.Available) PlayEffect(effect, restart);
}

const std::vector<TSoundRequest>& SoundRequests() { return g_requests; }

void ClearSoundRequests() { g_requests.clear(); }

}  // namespace vz
