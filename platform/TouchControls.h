// What a player without a keyboard needs to know to press the game's keys by touch. The web page
// on a phone or tablet turns taps and swipes into the very key events a keyboard sends; it asks
// here what the screen takes at the moment and which keys do what. The desktop has no touch
// controls: there these calls do nothing.
#pragma once

#include <cstdint>
#include <string>

namespace vz {

// What the screen takes from the player right now.
struct TTouchScreen {
  enum TKind : int {
    Waiting = 0,    // nothing: a fade runs, or the keys are locked
    Menu = 1,       // a menu page: Item of Items selected (Items 0 on a page without rows)
    Play = 2,       // a running game
    Paused = 3,     // the pause screen
    Question = 4,   // the abort question, answered by Y or N
    GameOver = 5,   // the game-over screen, left by Enter
    NameEntry = 6,  // a name being typed into the high-score table
    Replay = 7,     // a replay being watched, stopped by Esc
  };
  TKind Kind = Waiting;
  int Item = 0;
  int Items = 0;
};

// Once per frame: what the screen takes, and the game's clock (ms), by which the touch controls
// space the key presses they make so that each one acts.
void ShowTouchScreen(const TTouchScreen& screen, std::uint32_t clockMs);

// The player's keys as [Keys] lines ("Left=A,Left\n..."), once the settings are read: touch
// controls press the first key of each action.
void SetTouchKeys(const std::string& keyLines);

}  // namespace vz
