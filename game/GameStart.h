// The state a game begins from, as far as it decides how the game goes: what a demo needs to start
// the same game again in the middle of a run. A game begins inside a frame (the menu's fade ends,
// NewGame runs, the fade back in begins); CaptureGameStart runs at the end of that frame and
// RestoreGameStart puts the record back in that state, the glass and figures made anew.
#pragma once

#include <array>
#include <cstdint>

namespace vz {

struct TGameStart {
  std::int64_t GameType = 1;
  std::uint64_t RandomAtNewGame = 0;  // the generator when NewGame began drawing
  std::uint64_t RandomAfter = 0;      // the generator at the end of the frame the game began in
  // The rules' settings.
  float RotationSpeed = 0.75F;
  std::int64_t SideRepeatInterval = 340, TurnForward = 1;
  // What NewGame leaves as it was: the clock of the frame, the hold timers, the fade, the flip.
  std::int64_t GameStartTime = 0, LastFrameTime = 0, FrameDelta = 0;
  std::int64_t SideTimer = 260, DropTimer = 1000, TurnTimer = 600, EscTimer = 1000,
               PauseTimer = 1000, EnterTimer = 1000, LandingGraceTimer = 100, Resting = 0;
  std::int64_t FadeAlpha = 0, FadingIn = 0, FadingOut = 0, FadeDone = 0, InputLocked = 0;
  std::int64_t SecondsToLineAdd = 0;
  std::int64_t FlipActive = 0, FlipCol = 0, FlipRow = 0, FlipKind = 0;
  float FlipAngle = 0;
  std::array<float, 16> FlipSavedMatrix{};
};

// At the end of the frame a game began in.
TGameStart CaptureGameStart();
// Begins the game of `start` again: the rules' settings, a new game from the same point of the
// generator, then the rest of the captured state. The clock is the caller's to set.
void RestoreGameStart(const TGameStart& start);

}  // namespace vz
