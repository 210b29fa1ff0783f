// Automation of a run: a key script played back frame by frame (keys, typed text, fixtures,
// pictures, state dumps, quitting), the run recorded as a demo in the same script format, and the
// time demo's frame timings. The main window keeps one for the whole of Run and calls it at fixed
// points of its loop; everything here reaches the game the way a player's input does, except the
// fixtures, which the main window lays out through the rules' own ApplyFixture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/RunOptions.h"
#include "app/Script.h"
#include "platform/RenderDevice.h"

namespace vz {

class TMainWindow;

class TAutomation {
 public:
  explicit TAutomation(const TRunOptions& options) : options_(options) {}

  // Before the window opens: reads the script the options name. Raises InOutError.
  void LoadScript();
  // At start-up: seeds the generator and chooses the clock. A script runs on a virtual clock with
  // a fixed seed; any other run on a virtual clock that follows real time frame by frame, so that
  // its demos (the recorded run's, every game's) replay exactly. Starts the demo's text with the
  // seed, clock and step.
  void StartClockAndSeed();
  // At the start of every active idle pass: moves the virtual clock on by its step, or by the real
  // time since the previous pass while recording in real time (the demo notes each new step).
  void AdvanceClock(long frame);

  // Before frame `frame`'s key poll: the script's steps, keys, typed text and fixtures.
  void BeforeFrame(TMainWindow& window, long frame);
  // After frame `frame` was presented: its pictures, dumps and quitting; a time demo ends with
  // its script.
  void AfterFrame(TMainWindow& window, long frame);
  // The time one idle pass took, for the time demo's report.
  void FrameTimed(double microseconds);

  // A key or a typed character as the demo records it (nothing when not recording).
  void RecordKey(long frame, TScriptKeyPress key, bool down);
  void RecordTyped(long frame, char ch);
  void RecordFixture(long frame, const TScriptEvent& fixture);
  // After the loop ends, before shutdown: the demo's closing line.
  void RecordQuit(long lastFrame);
  // After shutdown: writes the demo and prints the time demo's report. A demo that cannot be
  // written is reported on standard error and makes a zero exit code 1.
  void Finish(int* exitCode);

  bool HasScript() const { return script_.has_value(); }
  bool Recording() const { return !options_.Record.empty(); }

 private:
  void RecordLine(long frame, const std::string& line);
  std::string ScriptPath(const std::string& name) const;
  void ReportTimeDemo() const;

  const TRunOptions& options_;
  std::optional<TScript> script_;
  std::size_t nextEvent_ = 0;
  std::uint64_t seed_ = 0;
  // Recording: the demo's lines and the step last written; following real time: the real clock of
  // the previous frame.
  std::string recording_;
  std::uint32_t recordedStep_ = 0;
  bool followsRealTime_ = false;
  std::uint32_t lastRealClock_ = 0;
  std::vector<double> frameMicroseconds_;  // the time demo's frame times
  TDeviceCounters deviceCounters_;         // what the device did by the time demo's last frame
};

}  // namespace vz
