/*
 * Makes an OpenGL context for an SDL window, or for a hidden window of its own when nothing is
 * shown. Both ways go through the same creation step, which hands back a context only if it has no
 * shortfall. A plain context borrows its window; the headless one owns it.
 */
#include "platform/GlContext.h"

#include <SDL.h>

namespace vz {

std::unique_ptr<TGlContext> TGlContext::Create(SDL_Window* window, std::string* error) {
  SetGlWindowAttributes();
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    *error = std::string("no ") + kGlContextName + " context: " + SDL_GetError();
    return nullptr;
  }
  if (const std::string shortfall = GlContextShortfall(); !shortfall.empty()) {
    // No object owns the context yet, so it is deleted by hand.
    SDL_GL_DeleteContext(context);
    *error = std::string("no ") + kGlContextName + " context: " + shortfall;
    return nullptr;
  }
  return std::unique_ptr<TGlContext>(new TGlContext(window, context));
}

TGlContext::~TGlContext() { SDL_GL_DeleteContext(context_); }

void TGlContext::DrawableSize(int* width, int* height) const {
  SDL_GL_GetDrawableSize(window_, width, height);
}

void TGlContext::SwapBuffers() {
  SDL_GL_SwapWindow(window_);
  YieldAfterSwap();
}

bool TGlContext::SetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

std::unique_ptr<THeadlessGl> THeadlessGl::Open(int width, int height, std::string* error) {
  PreferDrawingThreadRasterizer(width, height);
  SelectHeadlessVideo();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("no offscreen video: ") + SDL_GetError();
    return nullptr;
  }
  // Made only once video has started: from here every early return runs the destructor, which
  // stops video again and copes with a missing window or context.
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
  // The context goes first, while its window still exists.
  context_.reset();
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace vz
