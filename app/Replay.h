// Watching a game's demo: the game begins again from the demo's header, each frame takes the
// demo's key changes, fixtures and clock step, and the end is checked against the recorded one (the
// frame, the score, the lines and the glass). What the run had before (its clock, generator, rules'
// settings and the game record's place in the menu) comes back when the replay is over, so that
// watching never touches the tables or the player's settings.
#pragma once

#include <cstdint>
#include <string>

#include "app/Script.h"
#include "game/ActionKeys.h"
#include "platform/Keyboard.h"

namespace vz {

class TReplay {
 public:
  enum class TState { Playing, Ended, Differs, Finished };

  // A demo that is not a whole game's demo raises InOutError saying so.
  explicit TReplay(TScript demo);
  TReplay(const TReplay&) = delete;
  TReplay& operator=(const TReplay&) = delete;

  // Saves what the run had and begins the demo's game with its held keys.
  void Begin(TEventKeyboard& keyboard);
  // Before each frame's key poll: the frame's key changes; returns the frame's clock step.
  std::uint32_t BeforeFrame(TEventKeyboard& keyboard);
  // After each frame: whether the game is still running, ended as recorded (the game-over
  // screen shows a moment longer), ended otherwise, or has been shown to its end.
  TState AfterFrame(TEventKeyboard& keyboard);
  // Puts back what the run had; the caller moves the menu on.
  void Restore(TEventKeyboard& keyboard);

  // Whether the game has ended as recorded and its game-over screen shows.
  bool ShowsItsEnd() const { return state_ == TState::Ended; }
  // What differs from the recorded end, once the state is Differs.
  const std::string& Problem() const { return problem_; }

 private:
  TState Check();
  // A key of the demo's going down or up.
  void Press(TEventKeyboard& keyboard, TScriptKeyPress key, bool down);

  TScript demo_;
  const TGameDemo& game_;
  long frame_ = 0;
  std::size_t nextEvent_ = 0;
  TKeyState keys_{};  // who holds each of the demo's keys that are down (kKeyBy...Bit)
  std::uint32_t step_ = 16;
  TState state_ = TState::Playing;
  std::int32_t shownAfterEnd_ = 0;  // ms of the game-over screen shown after the end
  std::string problem_;
  // What the run had before the replay.
  std::uint32_t savedClock_ = 0, savedStep_ = 0, elapsed_ = 0;
  bool savedVirtual_ = false;
  std::uint64_t savedRandom_ = 0;
  TGameStart savedSettings_;
  TActionKeys savedKeys_;
  std::int32_t savedGameType_ = 1, savedTablePosition_ = 11;
};

}  // namespace vz
