/*
 * Copies the starting state of a game out of GameState into a TGameStart record and back. One
 * shared field list, Transfer, serves both directions, while the game type, the matrix and the
 * generator are handled apart. Restoring runs NewGame, so CreateRuleObjects must have made both
 * figures first.
 */
#include "game/GameStart.h"

#include <type_traits>

#include "game/GameState.h"
#include "platform/Random.h"

namespace vz {

namespace {

// The captured fields, in one list for both directions.
template <typename TStart, typename TState>
void Transfer(TStart& s, TState& g, bool toState) {
  // Integers are 64-bit in the record, so capture widens and restore narrows; a captured value
  // comes back unchanged.
  auto move = [toState](auto& field, auto& value) {
    using T = std::remove_reference_t<decltype(field)>;
    using V = std::remove_reference_t<decltype(value)>;
    if (toState) {
      field = static_cast<T>(value);
    } else {
      value = static_cast<V>(field);
    }
  };
  move(g.RotationSpeed, s.RotationSpeed);
  move(g.SideRepeatInterval, s.SideRepeatInterval);
  move(g.TurnForward, s.TurnForward);
  move(g.GameStartTime, s.GameStartTime);
  move(g.LastFrameTime, s.LastFrameTime);
  move(g.FrameDelta, s.FrameDelta);
  move(g.SideTimer, s.SideTimer);
  move(g.DropTimer, s.DropTimer);
  move(g.TurnTimer, s.TurnTimer);
  move(g.EscTimer, s.EscTimer);
  move(g.PauseTimer, s.PauseTimer);
  move(g.EnterTimer, s.EnterTimer);
  move(g.LandingGraceTimer, s.LandingGraceTimer);
  move(g.Resting, s.Resting);
  move(g.FadeAlpha, s.FadeAlpha);
  move(g.FadingIn, s.FadingIn);
  move(g.FadingOut, s.FadingOut);
  move(g.FadeDone, s.FadeDone);
  move(g.InputLocked, s.InputLocked);
  move(g.SecondsToLineAdd, s.SecondsToLineAdd);
  move(g.FlipActive, s.FlipActive);
  move(g.FlipCol, s.FlipCol);
  move(g.FlipRow, s.FlipRow);
  move(g.FlipKind, s.FlipKind);
  move(g.FlipAngle, s.FlipAngle);
}

}  // namespace

TGameStart CaptureGameStart() {
  TGameState& g = GameState;
  TGameStart s;
  s.GameType = g.GameType;
  s.RandomAtNewGame = g.RandomAtNewGame;
  s.RandomAfter = RandomState();
  Transfer(s, g, false);
  // Element 6 of the flat array is At(1, 2).
  for (int i = 0; i < 16; ++i)
    s.FlipSavedMatrix[static_cast<std::size_t>(i)] = g.FlipSavedMatrix.At(i / 4, i % 4);
  return s;
}

void RestoreGameStart(const TGameStart& start) {
  TGameState& g = GameState;
  // Transfer assigns in both directions, so it needs a record it can write to.
  TGameStart s = start;
  g.GameType = static_cast<std::int32_t>(s.GameType);
  g.MenuMode = 0;
  g.GameOver = g.Paused = g.AbortAsked = 0;
  // NewGame draws from the generator, so this must come first to get the same figures.
  SetRandomState(s.RandomAtNewGame);
  NewGame();
  // After NewGame, which would otherwise overwrite GameStartTime with the current clock.
  Transfer(s, g, true);
  for (int i = 0; i < 16; ++i)
    g.FlipSavedMatrix.At(i / 4, i % 4) = s.FlipSavedMatrix[static_cast<std::size_t>(i)];
  SetRandomState(s.RandomAfter);
}

}  // namespace vz
