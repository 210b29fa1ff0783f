#include "platform/GlContext.h"

#include <SDL.h>
#include <emscripten.h>

namespace vz {

namespace {

// clang-format off
EM_JS(void, TellPageFirstFrame, (), {
  if (Module['onFirstFrame']) Module['onFirstFrame']();
});

// Whether WebGL names SwiftShader as its renderer (where the browser tells it).
EM_JS(int, DrawnBySwiftShader, (), {
  const info = GLctx.getExtension('WEBGL_debug_renderer_info');
  return info && /SwiftShader/i.test(GLctx.getParameter(info.UNMASKED_RENDERER_WEBGL)) ? 1 : 0;
});

// The page's turn: a message to itself, which the browser delivers once what waited before it
// (events, painting) has run.
EM_ASYNC_JS(void, GivePageItsTurn, (), {
  await new Promise(resolve => {
    const channel = Module['vzTurn'] || (Module['vzTurn'] = new MessageChannel());
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(0);
  });
});
// clang-format on

}  // namespace

const char* const kGlContextName = "WebGL 2";
const bool kGlErrorQueriesWait = true;

// The browser rasterizes: nothing to choose.
void PreferDrawingThreadRasterizer(int /*frameWidth*/, int /*frameHeight*/) {}

// The browser hands the drawing to its GPU process by itself.
int GlStateChangesPerFlush() { return 0; }

// The page has its canvas and no other video: a run that shows nothing (a demo's check) draws
// there too, unpaced.
void SelectHeadlessVideo() {}

// An OpenGL ES 3.0 context, which SDL makes as WebGL 2 on the page's canvas.
void SetGlWindowAttributes() {
  // The game gives the page its turn after each swap itself (YieldAfterSwap).
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The device draws into framebuffers of its own; the canvas needs no depth.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

// SDL makes a WebGL 2 context or none: one it made serves the device.
std::string GlContextShortfall() { return {}; }

void YieldAfterSwap() { GivePageItsTurn(); }

bool PresentByBlit() {
  static const bool blit = DrawnBySwiftShader() == 0;
  return blit;
}

void FrameShown() {
  static bool told = false;
  if (told) return;
  told = true;
  TellPageFirstFrame();
}

}  // namespace vz
