/*
 * Runs a stopped game one frame at a time: it either resumes the game on a key or fades to black
 * and tells the caller which menu page follows. StateFrame turns a leave request into FadingOut
 * and InputLocked, FadeOutStep raises FadeAlpha until it sets FadeDone, and StateFrame then
 * switches to MenuMode and sets FadingIn for FadeInStep to finish. PauseGame has to store its
 * start time before ResumeGame uses it.
 */
#include "game/StateScreens.h"

#include <cmath>

#include "audio/Music.h"
#include "common/KeySnapshot.h"
#include "game/GameFrame.h"
#include "game/GameState.h"
#include "game/HighScores.h"
#include "platform/Clock.h"

namespace vz {

namespace {

constexpr double kFadeRate = 0.75;  // alpha per ms: a fade takes about 340 ms

std::int32_t FadeStep() {
  // Rounded to whole alpha units: a 16 ms frame moves the fade by 12.
  return static_cast<std::int32_t>(std::nearbyint(GameState.FrameDelta * kFadeRate));
}

}  // namespace

void EndGame() {
  TGameState& g = GameState;
  g.GameOver = 1;
  g.ShownScore = g.Score;
  HoldOverKeys();
}

void PauseGame() {
  GameState.Paused = 1;
  GameState.PauseStartTime = Clock();
}

void ResumeGame() {
  TGameState& g = GameState;
  g.Paused = 0;
  g.AbortAsked = 0;
  // The start moves forward by the length of the pause: a start at 1000 with a pause from 5000 to
  // 8000 becomes 4000.
  g.GameStartTime += ClockDiff(Clock(), g.PauseStartTime);
}

void FadeOutStep() {
  TGameState& g = GameState;
  if (g.FadingOut == 0 || g.FadeAlpha >= 255) return;
  g.FadeAlpha += FadeStep();
  if (g.FadeAlpha >= 255) {
    g.FadeAlpha = 255;
    g.FadingOut = 0;
    g.FadeDone = 1;
  }
}

void FadeInStep() {
  TGameState& g = GameState;
  if (g.FadingIn == 0 || g.FadeAlpha <= 0) return;
  g.FadeAlpha -= FadeStep();
  if (g.FadeAlpha <= 0) {
    g.FadeAlpha = 0;
    g.FadingIn = 0;
    g.InputLocked = 0;
    HoldOverKeys();
  }
}

TBackToMenu StateFrame() {
  TGameState& g = GameState;
  TBackToMenu back = TBackToMenu::No;
  UpdateFrameDelta();

  if (g.Paused != 0 &&
      (KeyActs(g.KeyPause, g.PauseTimer, 1000) || KeyActs(g.KeyEsc, g.EscTimer, 1000))) {
    ResumeGame();
  }
  if (g.KeyPause != 0) g.PauseTimer -= static_cast<std::int32_t>(g.FrameDelta);

  if (g.AbortAsked != 0 && g.InputLocked == 0 &&
      (KeyActs(g.KeyEsc, g.EscTimer, 1000) || g.KeyN != 0)) {
    ResumeGame();
  }
  if (g.KeyEsc != 0) g.EscTimer -= static_cast<std::int32_t>(g.FrameDelta);

  // Read after the resume above, which clears AbortAsked, so resuming wins over a Y or Enter held
  // in the same frame.
  const bool leaveAbort = g.AbortAsked != 0 && (g.KeyEnter != 0 || g.KeyY != 0);
  const bool leaveGameOver =
      g.GameOver != 0 && (g.KeySpace != 0 || g.KeyEnter != 0 || g.KeyEsc != 0 || g.KeyCtrl != 0);
  if (g.InputLocked == 0 && (leaveAbort || leaveGameOver)) {
    g.FadingOut = 1;
    g.InputLocked = 1;
  }

  FadeOutStep();

  if (g.FadeDone != 0) {
    g.MenuMode = 1;
    if (g.GameOver != 0) {
      back = EnterHighScore() ? TBackToMenu::NameEntry : TBackToMenu::ScorePage;
      g.GameOver = 0;
    } else {
      back = TBackToMenu::MainPage;
      // An Enter that confirmed the abort must not choose an item on the main page as well.
      g.KeyEnter = 0;
    }
    g.FadeDone = 0;
    g.FadingIn = 1;
  }

  if (ThemeStopped()) NextThemeIfDue();
  return back;
}

}  // namespace vz
