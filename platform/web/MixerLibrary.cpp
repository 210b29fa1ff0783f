/*
 * Hands out one static table of linked mixer functions, never null, leaving the error unwritten.
 */
#include "platform/sdl/MixerLibrary.h"

namespace vz {

const TMixerLibrary* MixerLibrary(std::string* /*error*/) {
#define VZ_MIXER_LINKED(name) &::name,
  static const TMixerLibrary linked{VZ_MIXER_FUNCTIONS(VZ_MIXER_LINKED)};
#undef VZ_MIXER_LINKED
  return &linked;
}

}  // namespace vz
