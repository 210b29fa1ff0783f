#include "platform/sdl/MixerLibrary.h"

#include "platform/desktop/SharedLibrary.h"

namespace vz {

const TMixerLibrary* MixerLibrary(std::string* error) {
  static TMixerLibrary mixer;
  static std::once_flag once;
  static std::string failure;
  const bool loaded = LoadLibraryOnce(
      once, failure, VZ_SDL2_MIXER_LIBRARY, mixer,
      [](void* library, TMixerLibrary& table, std::string* missing) {
#define VZ_MIXER_LOAD(name) \
  LibraryFunction(library, VZ_SDL2_MIXER_LIBRARY, #name, &table.name, missing);
        VZ_MIXER_FUNCTIONS(VZ_MIXER_LOAD)
#undef VZ_MIXER_LOAD
      },
      error);
  return loaded ? &mixer : nullptr;
}

}  // namespace vz
