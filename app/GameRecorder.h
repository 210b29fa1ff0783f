// The recorder every game runs under: from the frame a game begins in to the frame it ends in, it
// keeps the game's demo in memory (the header of where the game began, then each frame's key
// changes, script fixtures and clock steps), so that a game that enters a high-score table can
// leave its demo beside the table. One lives in the main window for the whole run; each new game
// starts it afresh and the demo of a game that enters no table is dropped.
#pragma once

#include <cstdint>
#include <string>

#include "app/Script.h"
#include "platform/Keyboard.h"

namespace vz {

class TGameRecorder {
 public:
  // At the end of the frame `frame` a game began in, with the keys then down.
  void Begin(long frame, const TKeyState& keys, const std::string& keyBindings);
  // The clock step of frame `frame` (every frame while a game records).
  void Step(long frame, std::uint32_t ms) {
    if (!recording_) return;
    if (frame == first_) {
      firstStep_ = step_ = ms;
    } else if (ms != step_) {
      Line(frame, "step " + std::to_string(ms));
      step_ = ms;
    }
  }
  // A key going down or up before frame `frame`'s key poll.
  void Key(long frame, TScriptKeyPress key, bool down) {
    if (!recording_) return;
    if (const std::string line = ScriptKeyLine(key, down); !line.empty()) Line(frame, line);
  }
  // A script's fixture laid out before frame `frame`'s key poll, as its script line.
  void Fixture(long frame, const std::string& line) {
    if (recording_) Line(frame, line);
  }
  // After frame `frame` in which the game ended: notes its score, lines and glass; the demo is
  // whole.
  void End(long frame);
  // The game was left before it ended, or ended without entering a table: nothing is kept.
  void Drop();

  bool Recording() const { return recording_; }
  // A whole demo: the game has ended.
  bool Whole() const { return demo_.EndFrame.has_value(); }
  // The demo's text (header and frames).
  std::string Text() const;

 private:
  void Line(long frame, const std::string& what) {
    body_ += "at ";
    body_ += std::to_string(frame - first_);
    body_ += ' ';
    body_ += what;
    body_ += '\n';
  }

  bool recording_ = false;
  long first_ = 0;  // the run's frame number of the game's frame 0
  std::uint32_t firstStep_ = 16, step_ = 16;
  TGameDemo demo_;
  std::string body_;
};

}  // namespace vz
