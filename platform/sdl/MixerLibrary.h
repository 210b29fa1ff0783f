// SDL2_mixer's functions the audio device calls, as a table: on the desktop the library is loaded
// when it is first needed, not with the program (its own dependencies come with it: FluidSynth,
// the codecs), and in a browser, where it is part of the program, the table holds its functions
// as linked.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace vz {

#define VZ_MIXER_FUNCTIONS(X) \
  X(Mix_AllocateChannels)     \
  X(Mix_CloseAudio)           \
  X(Mix_FreeChunk)            \
  X(Mix_HaltChannel)          \
  X(Mix_HookMusic)            \
  X(Mix_OpenAudioDevice)      \
  X(Mix_PlayChannelTimed)     \
  X(Mix_Playing)              \
  X(Mix_QuickLoad_RAW)        \
  X(Mix_SetPostMix)           \
  X(Mix_Volume)

struct TMixerLibrary {
#define VZ_MIXER_MEMBER(name) decltype(&::name) name = nullptr;
  VZ_MIXER_FUNCTIONS(VZ_MIXER_MEMBER)
#undef VZ_MIXER_MEMBER
};

// The mixer's functions, loaded once from any thread; nullptr, with the reason in *error when
// given, when the library or one of them is missing.
const TMixerLibrary* MixerLibrary(std::string* error);

}  // namespace vz
