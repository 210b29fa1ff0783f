// The main window and the spine of the program: start-up, the idle-driven frame loop, activation
// and restore, the fatal-error path and shutdown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Script.h"
#include "platform/Keyboard.h"
#include "platform/RenderDevice.h"
#include "platform/Window.h"

namespace vz {

class TMainWindow;

// What the command line asks of a run.
struct TRunOptions {
  bool Headless = false;                   // no window on any screen, no sound device
  std::optional<std::uint64_t> Seed;       // the random generator's seed (default: the clock)
  std::optional<std::uint32_t> FixedStep;  // a virtual clock moving this many ms per idle pass
  std::uint32_t ClockStart = 0;            // the virtual clock's first value
  std::optional<long> Frames;              // shut down normally after this many frames
  std::string Screenshot;                  // a PNG of the last presented frame, written at the end
  int WindowWidth = 704, WindowHeight = 528;  // the window's inside, in pixels
  int StartGameType = 0;                      // 1..4: start in a game of this type, not the menu
  std::string Script;                         // a key script to run
  std::string Record;                         // write this run as a demo to this file
  bool TimeDemo = false;        // run the script as fast as possible and report timings
  bool BackgroundOnly = false;  // draw only the background: the floor a timing run compares with
  std::optional<std::uint32_t> ClockStartGiven;  // --clock-start
  // Called before each frame's key poll, after the script's events: an automatic player's turn
  // to press keys (KeyEvent) and type (TypedCharacter).
  std::function<void(TMainWindow& window, long frame)> BeforeFrame;
};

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
  void KeyEvent(int scanCode, bool down);
  void TypedCharacter(std::uint8_t ch);
  // Ends start-up or the frame in progress: everything released, a message shown, no more frames.
  // `detail`, when given, follows the error's text after a colon.
  void FatalError(const std::string& caption, TResult code, const std::string& detail = "");

  bool Active() const { return active_; }
  bool StartFailed() const { return failed_; }
  long FramesDrawn() const { return frames_; }

 private:
  void Handle(const TWindowEvent& event);
  void PaintLoading();
  // The script's events of a frame: before its key poll, and after it has been presented.
  void ScriptBeforeFrame(long frame);
  void ScriptAfterFrame(long frame);
  void RecordLine(long frame, const std::string& line);
  void WriteRecording();
  std::string ScriptPath(const std::string& name) const;
  void ReportTimeDemo();
  // The device's buffers, models, lights, camera and pictures after a full-screen restore.
  void RestoreDevice();
  void QuitNow(int exitCode);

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
  int exitCode_ = 0;
  long frames_ = 0;
  std::optional<TScript> script_;
  std::size_t nextEvent_ = 0;
  std::uint64_t seed_ = 0;
  // Recording: the demo's lines, the step last written, and the real clock of the previous frame.
  std::string recording_;
  std::uint32_t recordedStep_ = 0;
  bool realTimeRecording_ = false;
  std::uint32_t lastRealClock_ = 0;
  std::vector<double> frameMicroseconds_;  // the time demo's frame times
};

}  // namespace vz
