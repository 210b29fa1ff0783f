// The main window and the spine of the program: start-up, the idle-driven frame loop, activation
// and restore, the fatal-error path and shutdown.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "app/GameRecorder.h"
#include "app/Replay.h"
#include "app/RunOptions.h"
#include "game/StateScreens.h"
#include "platform/Keyboard.h"
#include "platform/RenderDevice.h"
#include "platform/Window.h"

namespace vz {

// The window's caption, also the title of the program's message boxes.
inline constexpr const char* kWindowCaption = "Plumix Zuriz";

class TMainWindow {
 public:
  explicit TMainWindow(TRunOptions options);
  ~TMainWindow();
  TMainWindow(const TMainWindow&) = delete;
  TMainWindow& operator=(const TMainWindow&) = delete;

  // Opens the window and runs the message loop until the window closes; the process's exit code.
  int Run();

  // The window's events.
  void OnCreate();
  void OnFirstPaint();
  void OnActivate();
  void OnDeactivate();
  void OnMinimize();
  void OnRestore();
  void OnIdle();
  void Close();
  void OnDestroy();

  // The start-up sequence; returns normally also when it stopped on an error (Failed is then set).
  void InitAll();
  // Draws one frame.
  void RenderFrame();
  // A key going down or up, or a typed character, as if from the window (and recorded with
  // --record).
  void KeyEvent(int scanCode, bool down, bool byPad = false);
  void TypedCharacter(std::uint8_t ch);
  // A script's fixture laid out before the frame's key poll, and noted in the demos being
  // recorded (--record's and the running game's), so that they replay the same game.
  void LayOutFixture(const TScriptEvent& fixture);
  // The window's inside becomes width x height pixels, as when the player drags its border.
  void ResizeWindow(int width, int height);
  // Ends start-up or the frame in progress: everything released, a message shown, no more frames.
  void FatalError(const std::string& caption, TResult code);

  bool Active() const { return active_; }
  bool StartFailed() const { return failed_; }
  long FramesDrawn() const { return frames_; }

 private:
  void Handle(const TWindowEvent& event);
  void PaintLoading();
  // Sleeps out the rest of the display's refresh period after a frame that began at `started`,
  // when presenting did not wait for it.
  void PaceFrame(std::chrono::steady_clock::time_point started);
  // The device's buffers, models, lights, camera and pictures after a full-screen restore.
  void RestoreDevice();
  // The panel, fade and effects quads, the effects quad written at start opacity; `logLine` goes
  // to the debug log once the buffers exist. False after a fatal error.
  bool CreateQuads(const std::string& logLine);
  void QuitNow(int exitCode);
  // After each active frame: a game beginning or ending under the recorder, a new table entry
  // saved with its demo, the settings saved when the options page is left, a replay's progress.
  void AfterFrame(bool wasMenu, bool wasOptionsPage, TBackToMenu back, bool watchAsked);
  // The running game has just entered the table at GameState.TablePosition: the table is saved
  // with its demo at once (the name still to be typed saved as the default name).
  void KeepNewEntry();
  // The demo of rank `rank` of the high-score page's table, or --replay's demo.
  void WatchReplay(int rank);
  void BeginReplay(TScript demo);
  // A replay is over: back to the high-score page (or the end of a --replay run), saying so when
  // the game did not reach its recorded end.
  // `problem` is a copy: the replay that words it ends here.
  void EndReplay(std::string problem);

  TRunOptions options_;
  std::unique_ptr<TWindow> window_;
  TEventKeyboard keyboard_;
  bool active_ = false;
  bool firstPaint_ = true;
  bool fullScreen_ = false;
  bool failed_ = false;
  bool settingsLoaded_ = false;  // only settings that were read are written back
  bool startupFailed_ = false;   // a run that never started leaves the player's files alone
  bool closing_ = false;
  // Whether the last frame showed the menu (the screen start-up leaves loaded) or a game.
  bool shownMenu_ = true;
  int exitCode_ = 0;
  long frames_ = 0;
  TAutomation automation_{options_};
  TGameRecorder recorder_;
  std::optional<TScript> pendingReplay_;  // --replay's demo, begun once start-up is done
  std::unique_ptr<TReplay> replay_;
  bool replayStopAsked_ = false;  // Esc went down while watching
};

}  // namespace vz
