/*
 * Advances the running game by one frame and turns key presses into timed actions. PollGameKeys
 * sets held flags and loads hold timers in the shared GameState; GameFrame then acts on them,
 * running each timer down only after its key has been tested. UpdateFrameDelta comes first in the
 * frame because the movement after it scales by FrameDelta. Falling precedes sideways movement,
 * and the decorations, message and shown score follow the figure's moves.
 */
#include "game/GameFrame.h"

#include <cmath>
#include <numbers>

#include "audio/Music.h"
#include "common/KeySnapshot.h"
#include "game/ActionKeys.h"
#include "game/GameTypes.h"
#include "game/HighScores.h"
#include "game/Lines.h"
#include "game/Message.h"
#include "game/Sparks.h"
#include "game/StateScreens.h"
#include "platform/Clock.h"
#include "platform/Random.h"

namespace vz {

namespace {

constexpr std::uint32_t kMaxFrameDelta = 100;  // a stalled frame moves as if 100 ms had passed
constexpr float kCtrlDropSpeed = 0.1F, kSpaceDropSpeed = 0.08F, kSoftDropSpeed = 0.05F;
// Lies between the soft drop's 0.05 and Space's 0.08, so one comparison separates both hard drops
// from slower falls.
constexpr float kHardDropSpeed = 0.079F;

// The timer may run below zero; KeyActs takes any value under 1 as leave to repeat.
void DecrementIfHeld(bool held, std::int32_t& timer) {
  if (held) timer -= static_cast<std::int32_t>(GameState.FrameDelta);
}

void MoveSparks() {
  TGameState& g = GameState;
  const auto delta = static_cast<float>(g.FrameDelta);
  // Life is a whole number, so the loss is rounded per frame: 16 ms gives 2.56, which takes 3.
  const auto lifeLoss = static_cast<std::int32_t>(std::nearbyint(g.FrameDelta * 0.16));
  TSpark* prev = nullptr;
  TSpark* spark = g.Sparks.get();
  while (spark != nullptr) {
    spark->Life -= lifeLoss;
    spark->Y -= delta * 0.0025F;
    spark->X += static_cast<float>(spark->Dir) * 0.0009F * delta;
    if (spark->Life <= 50) {
      // The list is singly linked, so removal works from the spark before, null meaning the head.
      // prev stays put and the next spark is read again through it, since the removed one can no
      // longer be followed.
      RemoveSpark(prev);
      spark = prev != nullptr ? prev->Next.get() : g.Sparks.get();
    } else {
      prev = spark;
      spark = spark->Next.get();
    }
  }
}

// Now and then a brick of the stack does a quarter flip about the centre of its top face.
void StartOrAnimateFlip() {
  TGameState& g = GameState;
  if (g.FlipActive != 0) {
    AnimateFlip();
    return;
  }
  // With no flip running, each frame has a one in ten chance of looking for a brick. In a nearly
  // empty glass all 31 tries may hit empty cells, and then no flip starts.
  if (Random(10) != 0) return;
  for (int attempt = 0; attempt < 31; ++attempt) {
    g.FlipCol = 1 + Random(10);
    g.FlipRow = 1 + Random(20);
    if (Cell(g.FlipRow, g.FlipCol).Empty == 0) {
      g.FlipActive = 1;
      g.FlipKind = Random(6);
      g.FlipSavedMatrix = Cell(g.FlipRow, g.FlipCol).Brick->World;
      return;
    }
  }
}

void MessageFade() {
  TGameState& g = GameState;
  if (g.MessageAlpha >= 0) {
    g.MessageAlpha +=
        static_cast<float>(g.MessageFadeDir) * g.MessageFadeRate * static_cast<float>(g.FrameDelta);
  } else {
    g.MessageFadeDir = 1;  // hidden until the next message is posted
  }
  if (g.MessageAlpha > 255) {
    g.MessageFadeDir = -1;
    g.MessageAlpha = 255;
  }
}

// Per frame, not per millisecond: the shown score runs faster the further behind it is.
void CountUpScore() {
  TGameState& g = GameState;
  if (g.ShownScore >= g.Score) return;
  const std::int32_t d = g.Score - g.ShownScore;
  // A score 150 behind gains 5 a frame until 100 behind, then 2 until 20 behind, then 1. No step
  // exceeds the gap, so the shown score cannot overshoot.
  g.ShownScore += d > 100 ? 5 : d > 20 ? 2 : 1;
}

}  // namespace

// Keys may share a timer, as the three drop keys and the two side keys do; a fresh press of one
// then reloads the timer for the others still held.
void PollHeldKey(bool down, flag& held, std::int32_t& timer, std::int32_t load) {
  if (!down) {
    held = 0;
  } else if (held == 0) {
    held = 1;
    timer = load;
  }
}

void PostMessage(const std::string& text, float offsetX, std::int32_t size, std::int32_t bonus) {
  TGameState& g = GameState;
  g.MessageText = text;
  g.MessageAlpha = 150;
  g.MessageFadeDir = 1;
  g.MessageOffsetX = offsetX;
  g.MessageSize = size;
  g.MessageBonus = bonus;
}

void UpdateFrameDelta() {
  TGameState& g = GameState;
  g.FrameDelta = ClockDiff(Clock(), g.LastFrameTime);
  g.LastFrameTime = Clock();
  // LastFrameTime has already moved on, so time above the limit is dropped, not carried over: a
  // 500 ms stall moves the game by 100 ms.
  if (g.FrameDelta > kMaxFrameDelta) g.FrameDelta = kMaxFrameDelta;
}

void PollMoveAndLeaveKeys(const TActionKeys& keys) {
  TGameState& g = GameState;
  PollHeldKey(ActionIsDown(keys, TAction::Turn), g.KeyUp, g.TurnTimer, 600);
  PollHeldKey(ActionIsDown(keys, TAction::SoftDrop), g.KeyDown, g.DropTimer, 1000);
  PollHeldKey(ActionIsDown(keys, TAction::Left), g.KeyLeft, g.SideTimer, g.SideRepeatInterval);
  PollHeldKey(ActionIsDown(keys, TAction::Right), g.KeyRight, g.SideTimer, g.SideRepeatInterval);
  PollHeldKey(ActionIsDown(keys, TAction::Leave), g.KeyEsc, g.EscTimer, 1000);
}

void PollGameKeys() {
  // On a failed read the flags and timers keep their values, so a held key stays held.
  if (!KeySnapshot.Ready || !ReadKeyboard()) return;
  TGameState& g = GameState;
  PollMoveAndLeaveKeys(ActionKeys);
  PollHeldKey(ActionIsDown(ActionKeys, TAction::Drop), g.KeySpace, g.DropTimer, 1000);
  PollHeldKey(KeyIsDown(SC_RETURN), g.KeyEnter, g.EnterTimer, 1000);
  PollHeldKey(ActionIsDown(ActionKeys, TAction::DropNoGrace), g.KeyCtrl, g.DropTimer, 1000);
  PollHeldKey(ActionIsDown(ActionKeys, TAction::Pause), g.KeyPause, g.PauseTimer, 1000);
  // The abort question's answers are the letters on screen, whatever the player's keys.
  g.KeyY = KeyIsDown(SC_Y) ? 1 : 0;
  g.KeyN = KeyIsDown(SC_N) ? 1 : 0;
}

void GameFrame() {
  TGameState& g = GameState;
  TFigure& cur = *g.CurFigure;

  UpdateFrameDelta();
  // Taken from the clock, not summed from FrameDelta, so a stalled frame counts here in full.
  g.GameTimeSec = static_cast<std::int32_t>(ClockDiff(Clock(), g.GameStartTime) / 1000);

  cur.GrowScale(1.0F);
  g.NextFigure->GrowScale(0.75F);

  if (KeyActs(g.KeyUp, g.TurnTimer, 600) && !cur.Turning && g.FallSpeed < kHardDropSpeed) {
    cur.TryTurn();
  }
  // Must follow the test above. A fresh press is known by its timer still being 600; after a 16 ms
  // frame it is 584, and the key waits until the timer falls below 1.
  DecrementIfHeld(g.KeyUp != 0, g.TurnTimer);
  if (cur.Turning) cur.AnimateTurn();

  CheckLines();
  MoveFlyingRows();
  SettleBricks();

  // Landing resets FallSpeed, so a key still held does not drop the next figure at once. If 300 ms
  // of the hold have passed, the new figure falls at base speed for about 700 ms more. With
  // several drop keys held, the last assignment wins: soft drop over Space over Ctrl.
  if (g.DropTimer < 1 || g.DropTimer == 1000) {
    if (g.KeyCtrl != 0) g.FallSpeed = kCtrlDropSpeed;
    if (g.KeySpace != 0) g.FallSpeed = kSpaceDropSpeed;
    if (g.KeyDown != 0) g.FallSpeed = kSoftDropSpeed;
  }
  // A soft drop ends with its key; a hard drop keeps going until the figure lands.
  if (g.KeyDown == 0 && g.FallSpeed < kHardDropSpeed) g.FallSpeed = g.BaseFallSpeed;
  // Columns per ms: a 16 ms frame slides 0.35 of a column at soft-drop speed or slower, 1.28 in a
  // hard drop, which leaves less time to slide.
  g.SlideSpeed = g.FallSpeed <= kSoftDropSpeed ? 0.022F : 0.08F;
  cur.Fall();
  DecrementIfHeld(g.KeyDown != 0 || g.KeyCtrl != 0 || g.KeySpace != 0, g.DropTimer);

  // The figure placed by a landing in Fall is the same object, so `cur` stays valid.
  if (cur.Slide == 0) {
    if (KeyActs(g.KeyLeft, g.SideTimer, g.SideRepeatInterval)) cur.Slide = 1;
    // Tested second, so right wins when both side keys act in the same frame.
    if (KeyActs(g.KeyRight, g.SideTimer, g.SideRepeatInterval)) cur.Slide = 2;
  }
  DecrementIfHeld(g.KeyLeft != 0 || g.KeyRight != 0, g.SideTimer);
  if (cur.Slide == 1) {
    cur.SlideLeft();
  } else if (cur.Slide == 2) {
    cur.SlideRight();
  }

  StartOrAnimateFlip();
  MoveSparks();

  if (KeyActs(g.KeyPause, g.PauseTimer, 1000)) PauseGame();
  DecrementIfHeld(g.KeyPause != 0, g.PauseTimer);
  if (KeyActs(g.KeyEsc, g.EscTimer, 1000)) {
    g.AbortAsked = 1;
    g.PauseStartTime = Clock();
    // The question is answered by a press made for it: a key that asked it (the leave key may be
    // Enter or a letter) or happened to be down does not answer it at once.
    for (const int answer : {SC_RETURN, SC_Y, SC_N}) HoldOverKey(answer);
  }
  DecrementIfHeld(g.KeyEsc != 0, g.EscTimer);

  FadeInStep();
  CheckLevel();
  UpdateTablePosition();
  // The wait keeps the first few seconds from giving wild rates and rules out division by zero.
  // Twelve figures in 40 s give 18.
  if (g.GameTimeSec > 5) {
    g.FiguresPerMinute = static_cast<std::int32_t>(
        std::nearbyint(static_cast<double>(g.FiguresLanded) / g.GameTimeSec * 60));
  }
  if (ThemeStopped()) NextThemeIfDue();
  GarbageRowClock();
  MessageFade();
  CountUpScore();
}

void AnimateFlip() {
  TGameState& g = GameState;
  constexpr float kQuarter = std::numbers::pi_v<float> / 2;
  // Half a turn per 720 ms, so the quarter flip lasts 360 ms.
  g.FlipAngle += static_cast<float>(g.FrameDelta) * std::numbers::pi_v<float> / 720;
  if (g.FlipAngle > kQuarter) g.FlipAngle = kQuarter;
  const float a = g.FlipAngle;
  switch (g.FlipKind) {
    case 0:
      g.FlipMatrix = MatrixRotationY(a);
      break;
    case 1:
      g.FlipMatrix = MatrixRotationY(-a);
      break;
    case 2:
      g.FlipMatrix = MatrixRotationX(a);
      break;
    case 3:
      g.FlipMatrix = MatrixRotationX(-a);
      break;
    case 4:
      g.FlipMatrix = MatrixRotationZ(a);
      break;
    default:
      g.FlipMatrix = MatrixRotationZ(-a);
      break;
  }
  const auto col = static_cast<float>(g.FlipCol);
  const auto row = static_cast<float>(g.FlipRow);
  // Shifts the brick half a cell down, turns it about the origin, then moves it into place half a
  // cell higher. At angle 0 the two halves cancel and the flip starts exactly where the brick
  // stands.
  Cell(g.FlipRow, g.FlipCol).Brick->World =
      MatrixTranslation(0, -0.5F, 0) * g.FlipMatrix * MatrixTranslation(col, row + 0.5F, 0);
  if (g.FlipAngle >= kQuarter) {
    // Puts every brick of the column back upright on its own cell, which also clears the flipped
    // brick's rotation.
    for (int r = 1; r <= kGlassRows; ++r) {
      Cell(r, g.FlipCol).Brick->World = MatrixTranslation(col, static_cast<float>(r), 0);
    }
    g.FlipAngle = 0;
    g.FlipActive = 0;
  }
}

}  // namespace vz
