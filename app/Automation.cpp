/*
 * Plays a parsed script's events into the window around each frame, and builds the text of a demo
 * in memory as the run goes. LoadScript has to come before StartClockAndSeed, which takes its
 * fallback seed, clock and step from the script, and both before the first AdvanceClock.
 * BeforeFrame and AfterFrame walk the same event list and share nextEvent_, which only AfterFrame
 * moves. Finish writes out the lines gathered in recording_ and reports the times FrameTimed
 * collected.
 */
#include "app/Automation.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "app/MainWindow.h"
#include "app/StateDump.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "platform/Terminal.h"
#include "render/Gpu.h"

namespace vz {

void TAutomation::LoadScript() {
  if (!options_.Script.empty()) script_ = vz::LoadScript(options_.Script);
}

void TAutomation::StartClockAndSeed() {
  // The seed option wins; next comes the script's seed, or 0 if it names none, so a script run
  // stays repeatable. Only a run with neither takes its seed from the clock, read before the
  // virtual clock is set below.
  seed_ = options_.Seed ? *options_.Seed : script_ ? script_->Seed.value_or(0) : Clock();
  SeedRandom(seed_);
  std::uint32_t clockStart =
      options_.ClockStartGiven.value_or(script_ ? script_->ClockStart.value_or(0) : 0);
  if (script_) {
    UseVirtualClock(clockStart, options_.FixedStep.value_or(script_->Step));
  } else if (options_.FixedStep) {
    UseVirtualClock(clockStart, *options_.FixedStep);
  } else {
    // Every game records its demo: the clock moves once a frame, by the real time the frame
    // took, so that each frame's step can be written down.
    clockStart = options_.ClockStartGiven.value_or(RealClock());
    // A step of 0 because AdvanceClock passes the measured time to AdvanceClockBy itself.
    UseVirtualClock(clockStart, 0);
    followsRealTime_ = true;
    lastRealClock_ = RealClock();
  }
  if (Recording()) {
    recording_ = "# Vexel Zuriz demo\nseed " + std::to_string(seed_) + "\nclock " +
                 std::to_string(Clock()) + "\n";
    // In real time no step is written here: recordedStep_ stays 0, which no clamped step can
    // equal, so the first AdvanceClock always notes one.
    if (!followsRealTime_) {
      recordedStep_ = options_.FixedStep.value_or(script_ ? script_->Step : 16);
      recording_ += "step " + std::to_string(recordedStep_) + "\n";
    }
  }
}

void TAutomation::AdvanceClock(long frame) {
  if (followsRealTime_) {
    const std::uint32_t now = RealClock();
    // At least 1 ms, so the clock moves every frame, and at most 1000, so a stall of 5000 ms
    // counts as one second.
    const std::uint32_t step = std::clamp<std::uint32_t>(ClockDiff(now, lastRealClock_), 1, 1000);
    lastRealClock_ = now;
    // Only changes are written: steps of 16, 16 and 17 give two lines, and a step holds until the
    // next one.
    if (step != recordedStep_) {
      if (Recording()) RecordLine(frame, "step " + std::to_string(step));
      recordedStep_ = step;
    }
    AdvanceClockBy(step);
  } else if (ClockIsVirtual()) {
    vz::AdvanceClock();
  }
}

void TAutomation::RecordLine(long frame, const std::string& line) {
  recording_ += "at " + std::to_string(frame) + " " + line + "\n";
}

void TAutomation::RecordKey(long frame, TScriptKeyPress key, bool down) {
  if (!Recording()) return;
  // A key for which ScriptKeyLine gives no text leaves no trace in the demo.
  if (const std::string line = ScriptKeyLine(key, down); !line.empty()) RecordLine(frame, line);
}

void TAutomation::RecordTyped(long frame, char ch) {
  if (Recording()) RecordLine(frame, "type " + std::string(1, ch));
}

void TAutomation::RecordFixture(long frame, const TScriptEvent& fixture) {
  if (Recording()) RecordLine(frame, ScriptFixtureLine(fixture));
}

void TAutomation::RecordQuit(long lastFrame) {
  if (Recording()) RecordLine(lastFrame, "quit");
}

// A script's file names are taken from the script's own folder, so a script and its pictures and
// dumps stay together.
std::string TAutomation::ScriptPath(const std::string& name) const {
  if (name.empty() || name.front() == '/') return name;
  const auto slash = options_.Script.find_last_of('/');
  // With the script "demos/a.txt", the name "x.png" becomes "demos/x.png"; a script path without a
  // slash leaves the name as it is.
  return slash == std::string::npos ? name : options_.Script.substr(0, slash + 1) + name;
}

void TAutomation::BeforeFrame(TMainWindow& window, long frame) {
  if (!script_) return;
  const auto& events = script_->Events;
  // Walks with its own index, since AfterFrame still needs this frame's events for pictures, dumps
  // and quitting. Stopping at the first later frame relies on the events being in frame order.
  for (std::size_t i = nextEvent_; i < events.size() && events[i].Frame <= frame; ++i) {
    const TScriptEvent& e = events[i];
    if (e.Frame != frame) continue;
    switch (e.Kind) {
      case TScriptEvent::Step:
        // Restarting the clock at its present reading changes the step without making the time
        // jump.
        UseVirtualClock(Clock(), e.Value);
        break;
      case TScriptEvent::Down:
        window.KeyEvent(e.ScanCode, true, e.ByPad);
        if (e.Character != 0) window.TypedCharacter(e.Character);
        break;
      case TScriptEvent::Up:
        window.KeyEvent(e.ScanCode, false, e.ByPad);
        break;
      case TScriptEvent::Type:
        for (char c : e.Text) {
          // TypedCharacter adds nothing to this demo, so the character is noted here; KeyEvent and
          // LayOutFixture do their own recording.
          RecordTyped(frame, c);
          window.TypedCharacter(static_cast<std::uint8_t>(c));
        }
        break;
      case TScriptEvent::Glass:
      case TScriptEvent::Next:
      case TScriptEvent::Current:
        window.LayOutFixture(e);
        break;
      case TScriptEvent::Window:
        window.ResizeWindow(static_cast<int>(e.Value), e.Height);
        break;
      default:
        break;  // shots, dumps and quitting come after the frame
    }
  }
}

void TAutomation::AfterFrame(TMainWindow& window, long frame) {
  if (!script_) return;
  const auto& events = script_->Events;
  // Events of frames already past are handled too, so a late picture is still taken, whereas
  // BeforeFrame skips late input.
  for (; nextEvent_ < events.size() && events[nextEvent_].Frame <= frame; ++nextEvent_) {
    const TScriptEvent& e = events[nextEvent_];
    if (e.Kind == TScriptEvent::Shot) {
      if (!SavePng(Gpu.Device->ReadPresentedFrame(), ScriptPath(e.Text))) {
        PrintMessage("cannot write the picture " + e.Text);
      }
    } else if (e.Kind == TScriptEvent::Dump) {
      try {
        WriteFileAtomically(ScriptPath(e.Text), StateDumpJson(frame) + "\n");
      } catch (const std::exception& ex) {
        PrintMessage(ex.what());
      }
    } else if (e.Kind == TScriptEvent::Quit) {
      window.Close();
    }
  }
  // A time demo ends with its script.
  if (options_.TimeDemo && nextEvent_ >= events.size()) window.Close();
}

void TAutomation::FrameTimed(double microseconds) {
  if (!options_.TimeDemo) return;
  frameMicroseconds_.push_back(microseconds);
  // A fatal error during the frame may have released the device. The counters are kept at each
  // frame because Finish runs after shutdown, when there is no device left to ask.
  if (Gpu.Device) deviceCounters_ = Gpu.Device->Counters();
}

void TAutomation::Finish(int* exitCode) {
  if (Recording()) {
    try {
      WriteFileAtomically(options_.Record, recording_);
    } catch (const std::exception& e) {
      PrintMessage(e.what());
      // An exit code already set by an earlier failure is kept.
      if (*exitCode == 0) *exitCode = 1;
    }
  }
  if (options_.TimeDemo) ReportTimeDemo();
}

void TAutomation::ReportTimeDemo() const {
  std::vector<double> t = frameMicroseconds_;
  if (t.empty()) {
    std::printf("frames 0\n");
    return;
  }
  // Sorting puts the minimum first, the maximum last and the median at index size / 2, which for
  // an even count is the upper of the two middle times. Three frames of 10000 microseconds give a
  // total of 0.030 s, 100.0 fps and a median of 10.000 ms.
  std::sort(t.begin(), t.end());
  double total = 0;
  for (double v : t) total += v;
  std::printf(
      "frames %zu\ntotal %.3f s\nfps %.1f\nframe min %.3f ms\nframe median %.3f ms\nframe max %.3f "
      "ms\n",
      t.size(), total / 1e6, static_cast<double>(t.size()) / (total / 1e6), t.front() / 1000,
      t[t.size() / 2] / 1000, t.back() / 1000);
  // What the renderer was asked for, on average over the frames presented.
  const auto frames = static_cast<double>(std::max<std::uint64_t>(deviceCounters_.Frames, 1));
  std::printf("draws per frame %.1f\nstate changes per frame %.1f\nlayers restored %.0f%%\n",
              static_cast<double>(deviceCounters_.Draws) / frames,
              static_cast<double>(deviceCounters_.StateChanges) / frames,
              100 * static_cast<double>(deviceCounters_.LayersRestored) / frames);
}

}  // namespace vz
