#include "platform/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sdl/MixerLibrary.h"

namespace vz {

namespace {

constexpr int kBlockFrames = 1024;  // about 23 ms between the moment an effect is asked and heard
constexpr int kStereo = 2;

struct TEffectSlot {
  TPcmFormat Format;
  std::vector<std::uint8_t> Samples;  // as written through LockEffect
  // Converted to the device's format; Chunk points into it, or into Samples when they are in
  // that format already (then Mixed stays empty rather than hold a second copy).
  std::vector<std::uint8_t> Mixed;
  Mix_Chunk* Chunk = nullptr;
};

// A callback with its argument, swapped only while the mixer is not calling it.
template <typename F>
struct TCallback {
  F Function = nullptr;
  void* User = nullptr;
};

// The device record: lives from OpenAudioDevice to CloseAudioDevice.
struct TAudioDeviceState {
  bool Open = false;
  bool Abandoned = false;  // its music source never came back: see HookMusic
  int Rate = 0;
  std::array<TEffectSlot, kEffectSlots> Slots;
  TCallback<TMusicSource> Music;
  TCallback<TMixTap> Tap;
};

TAudioDeviceState g_device;
// The mixer's functions: set by the first OpenAudioDevice that finds the library.
const TMixerLibrary* g_mixer = nullptr;
const TMixerLibrary& Mixer() { return *g_mixer; }
// When the music source was called (steady clock, milliseconds), while it has not returned; 0
// otherwise. Written on the device's thread.
std::atomic<std::int64_t> g_musicCalledAt = 0;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits while the music source is inside a call that started less than kStuckMusicMs ago. False
// when it is still inside one after that.
bool MusicSourceReturns() {
  for (;;) {
    const std::int64_t calledAt = g_musicCalledAt;
    if (calledAt == 0) return true;
    if (NowMs() - calledAt > kStuckMusicMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEffectSlot* Slot(int slot) {
  if (!AudioDeviceOpen() || slot < 0 || slot >= kEffectSlots) return nullptr;
  return &g_device.Slots[static_cast<std::size_t>(slot)];
}

void MusicTrampoline(void* user, Uint8* stream, int len) {
  const auto* music = static_cast<const TCallback<TMusicSource>*>(user);
  g_musicCalledAt = std::max<std::int64_t>(NowMs(), 1);
  music->Function(music->User, reinterpret_cast<std::int16_t*>(stream), len / (2 * kStereo));
  g_musicCalledAt = 0;
}

void TapTrampoline(void* user, Uint8* stream, int len) {
  const auto* tap = static_cast<const TCallback<TMixTap>*>(user);
  tap->Function(tap->User, reinterpret_cast<const std::int16_t*>(stream), len / (2 * kStereo));
}

bool SdlSampleFormat(int bits, SDL_AudioFormat* format) {
  switch (bits) {
    case 8:
      *format = AUDIO_U8;
      return true;
    case 16:
      *format = AUDIO_S16LSB;
      return true;
    case 32:
      *format = AUDIO_S32LSB;
      return true;
    default:
      return false;
  }
}

void DropChunk(int slot, TEffectSlot& s) {
  if (s.Chunk == nullptr) return;
  Mixer().Mix_HaltChannel(slot);
  Mixer().Mix_FreeChunk(s.Chunk);
  s.Chunk = nullptr;
  s.Mixed.clear();
}

}  // namespace

bool OpenAudioDevice(std::string* error) {
  if (g_device.Abandoned) CloseAudioDevice();
  if (g_device.Abandoned) {
    *error = "the audio device is held by music that never came back";
    return false;
  }
  if (g_device.Open) return true;
  if (g_mixer == nullptr) g_mixer = MixerLibrary(error);
  if (g_mixer == nullptr) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = std::string("cannot start the audio system: ") + SDL_GetError();
    return false;
  }
  // No format changes allowed: the mix is always 16-bit stereo, whatever the hardware does.
  if (Mixer().Mix_OpenAudioDevice(kAudioDeviceRate, AUDIO_S16SYS, kStereo, kBlockFrames, nullptr,
                                  0) != 0) {
    *error = std::string("cannot open the audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mixer().Mix_AllocateChannels(kEffectSlots);
  g_device.Open = true;
  g_device.Rate = kAudioDeviceRate;
  return true;
}

namespace {

// Detaches the music and the mix tap and frees every effect, so that the mix reads nothing of
// ours any more. False when the music source does not come back: the device is abandoned then.
bool EmptyDevice() {
  if (g_device.Abandoned) {
    if (!MusicSourceReturns()) return false;
    g_device.Abandoned = false;  // the source came back after all: the device can be emptied
  }
  if (!HookMusic(nullptr, nullptr)) return false;
  TapMix(nullptr, nullptr);
  for (int i = 0; i < kEffectSlots; ++i) FreeEffect(i);
  return true;
}

}  // namespace

void CloseAudioDevice() {
  if (!g_device.Open || !EmptyDevice()) return;
  Mixer().Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_device = {};
}

void LeaveAudioDeviceToProcessEnd() {
  if (!g_device.Open || !EmptyDevice()) return;
  // The mixer goes on making silence on its own thread until the process ends; nothing of the
  // game is read there any more.
  g_device = {};
}

void LoadAudioDeviceLibrary() { MixerLibrary(nullptr); }

bool AudioDeviceOpen() { return g_device.Open && !g_device.Abandoned; }

int AudioDeviceRate() { return g_device.Rate; }

bool CreateEffect(int slot, const TPcmFormat& format, std::size_t bytes) {
  TEffectSlot* s = Slot(slot);
  if (s == nullptr) return false;
  DropChunk(slot, *s);
  s->Format = format;
  s->Samples.assign(bytes, 0);
  return true;
}

std::uint8_t* LockEffect(int slot, std::size_t offset, std::size_t count) {
  TEffectSlot* s = Slot(slot);
  if (s == nullptr || offset > s->Samples.size() || count > s->Samples.size() - offset)
    return nullptr;
  return s->Samples.data() + offset;
}

bool UnlockEffect(int slot) {
  TEffectSlot* s = Slot(slot);
  if (s == nullptr) return false;
  DropChunk(slot, *s);
  const TPcmFormat& f = s->Format;
  SDL_AudioFormat from = 0;
  if (!SdlSampleFormat(f.BitsPerSample, &from) || f.Channels < 1 || f.SamplesPerSec < 1)
    return false;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(std::min(f.Channels, 255)), f.SamplesPerSec,
                        AUDIO_S16SYS, kStereo, g_device.Rate) < 0)
    return false;
  // Whole frames only: a trailing partial frame would shift every channel after it.
  const std::size_t frameBytes = static_cast<std::size_t>(f.Channels * f.BitsPerSample / 8);
  const std::size_t bytes = s->Samples.size() / frameBytes * frameBytes;
  if (bytes > static_cast<std::size_t>(INT32_MAX / std::max(cvt.len_mult, 1))) return false;
  cvt.len = static_cast<int>(bytes);
  if (cvt.needed == 0) {
    s->Mixed = {};
    s->Chunk = Mixer().Mix_QuickLoad_RAW(s->Samples.data(), static_cast<Uint32>(bytes));
    return s->Chunk != nullptr;
  }
  s->Mixed.assign(bytes * static_cast<std::size_t>(cvt.len_mult), 0);
  if (bytes != 0) std::memcpy(s->Mixed.data(), s->Samples.data(), bytes);
  cvt.buf = s->Mixed.data();
  if (SDL_ConvertAudio(&cvt) != 0) {
    s->Mixed.clear();
    return false;
  }
  s->Mixed.resize(static_cast<std::size_t>(cvt.len_cvt));
  s->Chunk = Mixer().Mix_QuickLoad_RAW(s->Mixed.data(), static_cast<Uint32>(cvt.len_cvt));
  return s->Chunk != nullptr;
}

void FreeEffect(int slot) {
  TEffectSlot* s = Slot(slot);
  if (s == nullptr) return;
  DropChunk(slot, *s);
  *s = {};
}

bool EffectLoaded(int slot) {
  const TEffectSlot* s = Slot(slot);
  return s != nullptr && s->Chunk != nullptr;
}

void SetEffectGain(int slot, double gain) {
  if (Slot(slot) == nullptr) return;
  const long volume = std::lround(std::clamp(gain, 0.0, 1.0) * kEffectHeadroom * MIX_MAX_VOLUME);
  Mixer().Mix_Volume(slot, static_cast<int>(volume));
}

void PlayEffect(int slot, bool restart) {
  const TEffectSlot* s = Slot(slot);
  if (s == nullptr || s->Chunk == nullptr) return;
  if (restart) {
    Mixer().Mix_HaltChannel(slot);
  } else if (Mixer().Mix_Playing(slot) != 0) {
    return;
  }
  Mixer().Mix_PlayChannelTimed(slot, s->Chunk, 0, -1);
}

bool EffectPlaying(int slot) { return EffectLoaded(slot) && Mixer().Mix_Playing(slot) != 0; }

bool HookMusic(TMusicSource source, void* user) {
  if (!AudioDeviceOpen()) return source == nullptr;
  if (!MusicSourceReturns()) {
    g_device.Abandoned = true;
    return false;
  }
  // Detach first: once Mix_HookMusic returns, the mixer is not inside the old callback, so the
  // record can change safely before it is attached again.
  Mixer().Mix_HookMusic(nullptr, nullptr);
  g_device.Music = {source, user};
  if (source != nullptr) Mixer().Mix_HookMusic(MusicTrampoline, &g_device.Music);
  return true;
}

void TapMix(TMixTap tap, void* user) {
  if (!AudioDeviceOpen()) return;
  Mixer().Mix_SetPostMix(nullptr, nullptr);
  g_device.Tap = {tap, user};
  if (tap != nullptr) Mixer().Mix_SetPostMix(TapTrampoline, &g_device.Tap);
}

}  // namespace vz
