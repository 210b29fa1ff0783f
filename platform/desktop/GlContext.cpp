#include "platform/GlContext.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>
#include <stdlib.h>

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

void PreferDrawingThreadRasterizer(int frameWidth, int frameHeight) {
  if (static_cast<long>(frameWidth) * frameHeight <= 1024L * 768) setenv("LP_NUM_THREADS", "0", 0);
}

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

std::unique_ptr<TGlContext> TGlContext::Create(SDL_Window* window, std::string* error) {
  SetGlWindowAttributes();
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    *error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    return nullptr;
  }
  if (epoxy_gl_version() < 33) {
    SDL_GL_DeleteContext(context);
    *error = "no OpenGL 3.3 context: the driver offers version " +
             std::to_string(epoxy_gl_version() / 10) + "." +
             std::to_string(epoxy_gl_version() % 10);
    return nullptr;
  }
  PinLoadedLibraries();
  return std::unique_ptr<TGlContext>(new TGlContext(window, context));
}

TGlContext::~TGlContext() { SDL_GL_DeleteContext(context_); }

void TGlContext::DrawableSize(int* width, int* height) const {
  SDL_GL_GetDrawableSize(window_, width, height);
}

void TGlContext::SwapBuffers() { SDL_GL_SwapWindow(window_); }

bool TGlContext::SetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

std::unique_ptr<THeadlessGl> THeadlessGl::Open(int width, int height, std::string* error) {
  PreferDrawingThreadRasterizer(width, height);
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("no offscreen video: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<THeadlessGl> gl(new THeadlessGl);
  SetGlWindowAttributes();
  gl->window_ = SDL_CreateWindow("Vexel Zuriz", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!gl->window_) {
    *error = std::string("no offscreen window: ") + SDL_GetError();
    return nullptr;
  }
  gl->context_ = TGlContext::Create(gl->window_, error);
  if (!gl->context_) return nullptr;
  return gl;
}

THeadlessGl::~THeadlessGl() {
  context_.reset();
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace vz
