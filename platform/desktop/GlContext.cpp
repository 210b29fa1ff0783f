#include "platform/GlContext.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>
#include <stdlib.h>

#include <string_view>

namespace vz {

namespace {

// Keeps every library loaded so far in memory until the process ends. The OpenGL driver is
// loaded with the first context and unloaded with the last; the memory it keeps for the process
// would then look leaked, held by a module that is gone. Pinned, the driver stays, as it would
// for any program that draws until it exits.
void PinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

}  // namespace

const char* const kGlContextName = "OpenGL 3.3";
const bool kGlErrorQueriesWait = false;

void PreferDrawingThreadRasterizer(int frameWidth, int frameHeight) {
  if (static_cast<long>(frameWidth) * frameHeight <= 1024L * 768) setenv("LP_NUM_THREADS", "0", 0);
}

int GlStateChangesPerFlush() {
  // Measured on Mesa's software renderer rasterizing on the drawing thread, beside PadHeapGrowth:
  // the game's peak memory 4 MB lower, every timed frame as quick as without. With its worker
  // threads the busy time demo's frames took nearly three times as long (9.5 against 3.5 ms).
  const char* threads = getenv("LP_NUM_THREADS");
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const bool drawingThread = threads != nullptr && std::string_view(threads) == "0" &&
                             renderer != nullptr &&
                             std::string_view(renderer).find("llvmpipe") != std::string_view::npos;
  return drawingThread ? 4 : 0;
}

void SelectHeadlessVideo() { SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen"); }

void SetGlWindowAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The device draws into framebuffers of its own; the window's needs no depth.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

std::string GlContextShortfall() {
  if (epoxy_gl_version() < 33) {
    return "the driver offers version " + std::to_string(epoxy_gl_version() / 10) + "." +
           std::to_string(epoxy_gl_version() % 10);
  }
  PinLoadedLibraries();
  return {};
}

void YieldAfterSwap() {}

bool PresentByBlit() { return false; }

void FrameShown() {}

}  // namespace vz
