#include "app/Replay.h"

#include "game/GameStart.h"
#include "game/GameState.h"
#include "game/HighScores.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Random.h"

namespace vz {

namespace {

// How long the game-over screen of a replay that reached its end stays before the page returns.
constexpr std::int32_t kEndShownMs = 2000;

const TGameDemo& GameOf(const TScript& demo) {
  if (!demo.Game) throw InOutError("not the demo of a game (it has no 'game' line)");
  if (!demo.Game->EndFrame) throw InOutError("the demo stops before its game's end");
  return *demo.Game;
}

}  // namespace

TReplay::TReplay(TScript demo) : demo_(std::move(demo)), game_(GameOf(demo_)) {}

void TReplay::Begin(TEventKeyboard& keyboard) {
  TGameState& g = GameState;
  savedClock_ = Clock();
  savedStep_ = ClockStep();
  savedVirtual_ = ClockIsVirtual();
  savedRandom_ = RandomState();
  savedSettings_.RotationSpeed = g.RotationSpeed;
  savedSettings_.SideRepeatInterval = g.SideRepeatInterval;
  savedSettings_.TurnForward = g.TurnForward;
  savedGameType_ = g.GameType;
  savedTablePosition_ = g.TablePosition;
  // The demo plays on the keys it was recorded with; one that names none (an older demo) on the
  // standard keys.
  savedKeys_ = ActionKeys;
  ActionKeys = ParseActionKeys(game_.Keys).value_or(StandardActionKeys());

  const TGameStart& start = game_.Start;
  UseVirtualClock(static_cast<std::uint32_t>(start.GameStartTime), 0);
  RestoreGameStart(start);
  // The replay starts ranking nowhere and is counted against the table without its own entry,
  // the first of its type with its points (entries of equal points count alike).
  g.TablePosition = kHighScoreRanks + 1;
  ReplayedRank = 0;
  for (int rank = kHighScoreRanks; rank >= 1; --rank) {
    if (HighScores[g.GameType][rank].Points == game_.Score) ReplayedRank = rank;
  }
  keyboard.ReleaseAllKeys();
  keys_ = TKeyState{};
  for (const TScriptKeyPress& key : game_.Held) Press(keyboard, key, true);
  step_ = demo_.Step;
}

std::uint32_t TReplay::BeforeFrame(TEventKeyboard& keyboard) {
  const auto& events = demo_.Events;
  for (; nextEvent_ < events.size() && events[nextEvent_].Frame <= frame_; ++nextEvent_) {
    const TScriptEvent& e = events[nextEvent_];
    if (e.Kind == TScriptEvent::Step) step_ = e.Value;
    if (e.Kind == TScriptEvent::Down || e.Kind == TScriptEvent::Up)
      Press(keyboard, {e.ScanCode, e.ByPad}, e.Kind == TScriptEvent::Down);
    ApplyScriptFixture(e);  // a game laid out by a script's fixtures is laid out again
  }
  // A window that lost the focus let go of every key: the demo's keys are down again, held by
  // whoever held them.
  for (std::size_t code = 0; code < keys_.size(); ++code) {
    if (((keyboard.Keys()[code] & kKeyDownBit) != 0) == (keys_[code] != 0)) continue;
    for (const bool byPad : {false, true}) {
      const std::uint8_t holder = byPad ? kKeyByPadBit : kKeyByKeyboardBit;
      keyboard.SetKey(static_cast<int>(code), (keys_[code] & holder) != 0, byPad);
    }
  }
  elapsed_ += step_;
  return step_;
}

void TReplay::Press(TEventKeyboard& keyboard, TScriptKeyPress key, bool down) {
  std::uint8_t& held = keys_[static_cast<std::size_t>(key.ScanCode) & 0xFFU];
  const std::uint8_t holder = key.ByPad ? kKeyByPadBit : kKeyByKeyboardBit;
  held = static_cast<std::uint8_t>(down ? held | holder : held & ~holder);
  keyboard.SetKey(key.ScanCode, down, key.ByPad);
}

TReplay::TState TReplay::AfterFrame(TEventKeyboard& keyboard) {
  if (state_ == TState::Playing) {
    state_ = Check();
    // The game-over screen is watched, not left: no key of the demo's may act on it.
    if (state_ == TState::Ended) {
      keyboard.ReleaseAllKeys();
      keys_ = TKeyState{};
      nextEvent_ = demo_.Events.size();
    }
  } else if (state_ == TState::Ended) {
    shownAfterEnd_ += static_cast<std::int32_t>(step_);
    if (shownAfterEnd_ >= kEndShownMs) state_ = TState::Finished;
  }
  ++frame_;
  return state_;
}

TReplay::TState TReplay::Check() {
  const TGameState& g = GameState;
  const long end = *game_.EndFrame;
  if (g.GameOver == 0 && g.MenuMode == 0 && frame_ < end) return TState::Playing;
  if (g.GameOver == 0 || frame_ != end) {
    problem_ = "the game ";
    problem_ += g.GameOver == 0
                    ? "has not ended by frame " + std::to_string(end)
                    : "ended at frame " + std::to_string(frame_) + ", not " + std::to_string(end);
  } else if (g.Score != game_.Score || g.Lines != game_.Lines) {
    problem_ = "the game ended with " + std::to_string(g.Score) + " points and " +
               std::to_string(g.Lines) + " lines, not " + std::to_string(game_.Score) + " and " +
               std::to_string(game_.Lines);
  } else if (GlassRows() != game_.Glass) {
    problem_ = "the game ended with another glass";
  } else {
    return TState::Ended;
  }
  return TState::Differs;
}

void TReplay::Restore(TEventKeyboard& keyboard) {
  TGameState& g = GameState;
  keyboard.ReleaseAllKeys();
  UseVirtualClock(savedClock_ + elapsed_, savedStep_);
  if (!savedVirtual_) UseRealClock();
  SetRandomState(savedRandom_);
  g.RotationSpeed = savedSettings_.RotationSpeed;
  g.SideRepeatInterval = static_cast<std::int32_t>(savedSettings_.SideRepeatInterval);
  g.TurnForward = static_cast<flag>(savedSettings_.TurnForward);
  g.GameType = savedGameType_;
  g.TablePosition = savedTablePosition_;
  ReplayedRank = 0;
  ActionKeys = savedKeys_;
  g.GameOver = g.Paused = g.AbortAsked = 0;
  g.FadingOut = g.FadeDone = 0;
}

}  // namespace vz
