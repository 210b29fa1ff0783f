// What the command line asks of a run: fixed for the whole of TMainWindow::Run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vz {

class TMainWindow;

// What the command line asks of a run.
struct TRunOptions {
  bool Headless = false;                   // no window on any screen, no sound device
  bool HeadlessMusic = false;              // synthesize the music even when headless
  std::optional<std::uint64_t> Seed;       // the random generator's seed (default: the clock)
  std::optional<std::uint32_t> FixedStep;  // a virtual clock moving this many ms per idle pass
  std::uint32_t ClockStart = 0;            // the virtual clock's first value
  std::optional<long> Frames;              // shut down normally after this many frames
  std::string Screenshot;                  // a PNG of the last presented frame, written at the end
  int WindowWidth = 704, WindowHeight = 528;  // the window's inside, in pixels
  int StartGameType = 0;                      // 1..4: start in a game of this type, not the menu
  std::string Script;                         // a key script to run
  std::string Record;                         // write this run as a demo to this file
  std::string Replay;           // watch this game's demo, then end (headless: check it replays)
  bool TimeDemo = false;        // run the script as fast as possible and report timings
  bool BackgroundOnly = false;  // draw only the background: the floor a timing run compares with
  // The process ends when the run does: the window is left to the process's end
  // (LeaveWindowToProcessEnd) rather than closed.
  bool EndsProcess = false;
  std::optional<std::uint32_t> ClockStartGiven;  // --clock-start
  // Called before each frame's key poll, after the script's events: an automatic player's turn
  // to press keys (KeyEvent) and type (TypedCharacter).
  std::function<void(TMainWindow& window, long frame)> BeforeFrame;
};

}  // namespace vz
