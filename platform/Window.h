// The game's one window on SDL2: creation (windowed or borderless full screen, or hidden on the
// offscreen driver for headless runs), its events translated into the game's own terms (game
// controllers arrive as the keys they stand for, see Gamepad.h), switching between window and
// full screen, message boxes and the mouse pointer. Nothing outside platform/ sees SDL.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Gamepad.h"
#include "platform/GlContext.h"
#include "platform/RenderDevice.h"

namespace vz {

struct TWindowOptions {
  std::string Title = "Vexel Zuriz";  // the application's name (task lists, the desktop)
  std::string Caption = "Vexel Zuriz";
  int ClientWidth = 704;
  int ClientHeight = 528;
  bool FullScreen = false;  // borderless, covering the screen
  bool Headless = false;    // SDL's offscreen video and dummy audio drivers; never shown
  // Called once the video system has started, right before the window and its OpenGL context
  // are made, which is most of Create's time: work begun here runs beside that. Work begun
  // earlier would slow the start itself: it reads the keyboard's compose table a character at a
  // time, and once a second thread runs, every such read takes a lock.
  std::function<void()> WhileMade;
};

struct TWindowEvent {
  enum TKind {
    None,
    Quit,         // the player asked to close the window
    Exposed,      // the window needs painting
    FocusGained,  // the window became active
    FocusLost,    // another application took the focus
    Minimized,
    Restored,
    KeyDown,  // ScanCode (DirectInput numbering) went down; Repeat for auto-repeats
    KeyUp,
    Char,              // a typed character (single byte), control keys included: 13, 8, 27, 9
    ToggleFullScreen,  // Alt+Enter: the player wants full screen, or the window back
  };
  TKind Kind = None;
  int ScanCode = 0;
  bool Repeat = false;
  bool ByPad = false;  // KeyDown, KeyUp: a game controller presses or lets go of the key
  std::uint8_t Character = 0;
};

class TWindow {
 public:
  // Starts SDL's video subsystem and opens the window with an OpenGL 3.3 context. Returns null,
  // with the reason in *error, when no window or no such context can be had.
  static std::unique_ptr<TWindow> Create(const TWindowOptions& options, std::string* error);
  ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  // The next pending event, or false when the queue is empty. With waitMs > 0 waits up to that
  // long for one (used while the game is inactive, so it does not spin).
  bool PollEvent(TWindowEvent* event, int waitMs = 0);

  TGlContext& Gl() { return *gl_; }
  bool Headless() const { return headless_; }
  bool FullScreen() const { return fullScreen_; }
  // The screen's size in pixels (the window's own size when headless).
  void ScreenSize(int* width, int* height) const;
  // The refresh rate of the window's display in frames a second; 60 when the display does not
  // say (or there is none).
  int RefreshRate() const;

  void Minimize();
  void Maximize();
  // Covers the screen (the desktop's own mode) or returns to the window. The device keeps its
  // back buffer; Present fits it to the new size. Nothing happens headless.
  void SetFullScreen(bool fullScreen);
  // The window's inside becomes width x height (in screen units); nothing happens in full screen.
  void SetClientSize(int width, int height);
  void ShowCursor(bool show);
  // Gives the window its own picture for task switchers and the title bar, from a PNG with
  // alpha. False, with the file and the reason in `error`, when the picture cannot be read: the
  // window then keeps the desktop's generic picture.
  bool SetIcon(const std::string& pngFile, std::string* error);
  // A modal message box (stderr as well; only stderr when headless).
  void ShowMessage(const std::string& caption, const std::string& text);

 private:
  TWindow() = default;
  // A pad's event, as key events queued in pending_.
  void QueuePadKeys(const std::vector<TPadKeyEvent>& keys);

  void* window_ = nullptr;  // SDL_Window
  std::unique_ptr<TGlContext> gl_;
  bool headless_ = false;
  bool fullScreen_ = false;
  std::deque<TWindowEvent> pending_;  // events already translated, handed out first
  TPadKeyboard pads_;                 // every pad's held keys
  std::map<int, void*> controllers_;  // open pads by instance id (SDL_GameController)
};

// Shows a message box without a window (before one exists); stderr as well.
void ShowStandaloneMessage(const std::string& caption, const std::string& text, bool headless);

// Writes a picture read back from a device as a PNG file. False when it cannot.
bool SavePng(const TImage& image, const std::string& path);

}  // namespace vz
