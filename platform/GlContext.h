// The OpenGL context the render device draws with, on an SDL window: OpenGL 3.3 core on the
// desktop, WebGL 2 in a browser (each backend sets its own attributes and checks). The application
// makes its window and hands it here; tests and headless runs open a hidden window on SDL's
// offscreen video driver (Mesa renders it in software) with THeadlessGl.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace vz {

// The backend's kind of context as messages name it ("OpenGL 3.3").
extern const char* const kGlContextName;

// True where asking OpenGL for its error flags (glGetError) waits until everything asked of it so
// far is done: in a browser the question goes to the GPU's process and back. There the device
// leaves out the check after each new texture and buffer, which would make loading wait on every
// upload; a texture the browser could not make is drawn plain, as a missing picture is.
extern const bool kGlErrorQueriesWait;

// How many state changes the device lets the driver gather before it hands the drawing over
// (glFlush), 0 for never; asked of the context made current. Mesa's software renderer keeps what
// every state change needs beside the drawing it gathers until the frame is rasterized: a busy
// frame's grew to megabytes, allocated afresh every frame. Where it rasterizes on the drawing
// thread (PreferDrawingThreadRasterizer), handing the drawing over every few changes keeps it a
// few blocks that the next batch reuses. Its worker threads would wait on every hand-over instead.
int GlStateChangesPerFlush();

// Sets the SDL attributes of the backend's context. Call before the window is created
// (with SDL_WINDOW_OPENGL): some video drivers choose the window's pixel format from them.
void SetGlWindowAttributes();

// Mesa's software renderer (llvmpipe), when that is what draws, rasterizes a frame of up to
// 1024 x 768 pixels on the thread that draws instead of handing it to worker threads: such a
// frame is small, and the hand-over cost more CPU than it saved (about a quarter of an idle
// menu's) and made frames slower, not faster. Larger frames keep the workers, which pay for
// themselves there. A player's own LP_NUM_THREADS is kept. Call before the first window is made.
void PreferDrawingThreadRasterizer(int frameWidth, int frameHeight);

// Chooses the video a run that shows nothing draws with (headless runs, tests): SDL's offscreen
// driver on the desktop; in a browser the page's canvas, the only video there is. Call before
// SDL's video starts.
void SelectHeadlessVideo();

// Checks the context just made current: empty when the device can draw with it, otherwise what
// it lacks.
std::string GlContextShortfall();

// Called by the context after each swap. In a browser the page then has its turn (its events,
// its painting) before the game goes on, given through a message: SDL's own turn after a swap
// waits on a timer, and browsers hold timers that follow one another to at least 4 ms: a busy
// time demo's frames, each drawn whole, took 8.1 ms that way against 5.2 ms now in headless
// Chromium. The desktop's swap needs no turn.
void YieldAfterSwap();

// Whether the device shows a frame that fills the window texel for pixel by a framebuffer blit
// rather than by drawing it as a quad. Asked with the context current. On the desktop never:
// Mesa's blit into a window takes its general path, where the quad is copied on its rectangle
// fast path. In a browser, unless WebGL is drawn by SwiftShader: on Mesa's llvmpipe behind ANGLE
// the canvas is a framebuffer of its own and the blit a plain copy, where the quad is drawn pixel
// by pixel (a busy time demo ran at 344 against 280 frames a second), and SwiftShader's blit is
// the slower of the two (193 against 208).
bool PresentByBlit();

// Called by the render device after each frame it shows. In a browser the page hears of the
// game's first frame (Module.onFirstFrame): what the game can start without (the music's
// recordings) is fetched only then, so that the menu comes first. The desktop has no one to tell.
void FrameShown();

class TGlContext {
 public:
  // Creates the backend's context on `window` and makes it current. Returns null, with the reason
  // in *error, when the machine offers no such context.
  static std::unique_ptr<TGlContext> Create(SDL_Window* window, std::string* error);
  ~TGlContext();
  TGlContext(const TGlContext&) = delete;
  TGlContext& operator=(const TGlContext&) = delete;

  SDL_Window* Window() const { return window_; }
  // The window's drawable size in pixels.
  void DrawableSize(int* width, int* height) const;
  // Shows what was drawn to the window's framebuffer.
  void SwapBuffers();
  // 1: wait for the vertical blank at each swap; 0: do not. False when the driver refuses.
  bool SetSwapInterval(int interval);

 private:
  TGlContext(SDL_Window* window, void* context) : window_(window), context_(context) {}

  SDL_Window* window_;
  void* context_;  // SDL_GLContext
};

// A hidden width x height window on the offscreen video driver with its context: everything a
// device needs to draw without a screen. Owns SDL's video subsystem while it lives.
class THeadlessGl {
 public:
  // Returns null, with the reason in *error, when no context can be had.
  static std::unique_ptr<THeadlessGl> Open(int width, int height, std::string* error);
  ~THeadlessGl();
  THeadlessGl(const THeadlessGl&) = delete;
  THeadlessGl& operator=(const THeadlessGl&) = delete;

  TGlContext& Context() { return *context_; }

 private:
  THeadlessGl() = default;

  SDL_Window* window_ = nullptr;
  std::unique_ptr<TGlContext> context_;
};

}  // namespace vz
