// The game's per-frame update and its key poll. Everything moves by rates per millisecond times
// FrameDelta; nothing runs on a timer of its own.
#pragma once

#include <cstdint>

#include "game/ActionKeys.h"
#include "game/GameState.h"

namespace vz {

// Turns the keyboard snapshot into held flags and loaded hold timers, by the player's keys
// (ActionKeys); Enter, Y and N are fixed. Does nothing when the keyboard is not ready or the read
// fails. Skipped by the caller while InputLocked.
void PollGameKeys();

// One frame of the running game (no pause, abort question or game over).
void GameFrame();

// One step of the decorative brick flip.
void AnimateFlip();

// FrameDelta = the milliseconds since the previous frame, at most 100; LastFrameTime = now.
void UpdateFrameDelta();

// A key with a held flag and a hold timer: going down sets the flag and loads the timer; going up
// clears the flag; held, nothing changes.
void PollHeldKey(bool down, flag& held, std::int32_t& timer, std::int32_t load);

// The held flags both polls share, in this order: turn (KeyUp), soft drop (KeyDown), left, right
// (hold timers) and leave (KeyEsc), by the given keys: the player's in a game, the standard ones
// (arrows and Esc) in the menu.
void PollMoveAndLeaveKeys(const TActionKeys& keys);

// The hold-timer rule: a held key acts on the first frame after its press (the timer still
// holds its start value) and, once held that long, on every frame (the timer below 1).
inline bool KeyActs(flag held, std::int32_t timer, std::int32_t start) {
  return held != 0 && (timer < 1 || timer == start);
}

}  // namespace vz
