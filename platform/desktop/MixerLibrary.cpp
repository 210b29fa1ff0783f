/*
 * Loads the SDL2 mixer library on the first call and hands out its function table; later calls
 * return the same table, or nullptr with the same reason.
 */
#include "platform/sdl/MixerLibrary.h"

#include "platform/desktop/SharedLibrary.h"

namespace vz {

const TMixerLibrary* MixerLibrary(std::string* error) {
  static TLoadedLibrary<TMixerLibrary> mixer;
  return LoadLibraryOnce(
      mixer, VZ_SDL2_MIXER_LIBRARY,
      [](void* library, TMixerLibrary& table, std::string* missing) {
#define VZ_MIXER_LOAD(name) \
  LibraryFunction(library, VZ_SDL2_MIXER_LIBRARY, #name, &table.name, missing);
        VZ_MIXER_FUNCTIONS(VZ_MIXER_LOAD)
#undef VZ_MIXER_LOAD
      },
      error);
}

}  // namespace vz
