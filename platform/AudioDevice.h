// The audio device: one output stream, mixed by SDL2_mixer, that carries the twenty sound
// effects and the music. Each effect has a slot of its own, and each slot plays on a mixer
// channel of its own, so an effect asked for again never cuts off another one.
//
// The device lives from OpenAudioDevice to CloseAudioDevice; the effect slots live inside it.
// Everything here is called from the main thread; the mixing itself runs on the device's thread.
// Headless runs pick SDL's dummy driver (hint or SDL_AUDIODRIVER=dummy) before the device opens:
// it consumes the mix in real time without any sound hardware.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vz {

inline constexpr int kEffectSlots = 20;
// Frames per second of the mix: the device always opens at this rate.
inline constexpr int kAudioDeviceRate = 44100;
// Every effect is mixed 6 dB below its recorded level, so that the few that sound together (a
// clear, its praise and the landing) add up without clipping.
inline constexpr double kEffectHeadroom = 0.5;

// The layout of PCM sample data: 8-bit unsigned, or 16- or 32-bit signed little-endian integers,
// interleaved by channel.
struct TPcmFormat {
  int Channels = 0;
  int SamplesPerSec = 0;
  int BitsPerSample = 0;
};

// Opens the default output device for 16-bit stereo mixing with one channel per effect slot.
// False, with the reason in *error, when there is no usable device; nothing is left open then.
bool OpenAudioDevice(std::string* error);
// Frees every effect, detaches the music and the mix tap, and closes the device. Safe when closed.
// A device abandoned by HookMusic is left alone until its music source has come back.
void CloseAudioDevice();
// The last call on the device, when the process is about to end: empties it as CloseAudioDevice
// does (effects, music, tap), but leaves it open for the process's end to close. Closing waits
// while the device's thread plays out two more blocks of the mix, about 46 ms of silence that
// would only hold up the end.
void LeaveAudioDeviceToProcessEnd();
// Loads what the device is made with (the mixer's library), from any thread: a start does it
// beside the main thread, so that OpenAudioDevice finds it loaded.
void LoadAudioDeviceLibrary();
// True from OpenAudioDevice to CloseAudioDevice, unless the device was abandoned.
bool AudioDeviceOpen();
// Frames per second of the mix (valid while the device is open).
int AudioDeviceRate();

// Effect slots, 0..19. An effect is made in three steps, as a static sound buffer is: create it
// with its format and size in bytes, write its samples through LockEffect, then UnlockEffect, which
// converts the samples to the device's format and makes the slot playable. Creating a slot again
// stops and replaces what it held.
bool CreateEffect(int slot, const TPcmFormat& format, std::size_t bytes);
// count writable bytes at offset, or nullptr when the slot has no buffer or the range is outside
// it.
std::uint8_t* LockEffect(int slot, std::size_t offset, std::size_t count);
// False when the samples cannot be converted to the device's format; the slot then stays silent.
bool UnlockEffect(int slot);
void FreeEffect(int slot);
bool EffectLoaded(int slot);
// Linear gain of the slot's channel: 0 silent, 1 the samples as recorded (then kEffectHeadroom).
void SetEffectGain(int slot, double gain);
// Plays the slot's effect once. With restart it starts again from the beginning even when it is
// still sounding; without, an effect still sounding goes on from where it is.
void PlayEffect(int slot, bool restart);
bool EffectPlaying(int slot);

// The music source: called on the device's thread, under the device's lock, to fill `frames`
// interleaved stereo frames; the effects are mixed on top of what it writes. nullptr detaches it;
// when the call returns true, the previous source is no longer being called.
//
// A source that has not come back from one call within kStuckMusicMs holds the device's lock for
// good, and anything that waits for that lock would wait for ever. HookMusic then gives up
// (false) and abandons the device: the source stays attached (whatever it uses must be left
// alive), the device counts as closed, and nothing more is asked of it, so that shutdown goes on.
inline constexpr int kStuckMusicMs = 2000;
using TMusicSource = void (*)(void* user, std::int16_t* stereo, int frames);
bool HookMusic(TMusicSource source, void* user);

// Receives every finished block of the mix (music and effects), on the device's thread: for tests
// and measurements. nullptr detaches it, with the same guarantee as HookMusic.
using TMixTap = void (*)(void* user, const std::int16_t* stereo, int frames);
void TapMix(TMixTap tap, void* user);

}  // namespace vz
