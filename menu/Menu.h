// The menu's state, its frame and key poll, and the name entry of the high-score page. The state
// lives for the whole run and is never reset: the menu remembers its page between games.
#pragma once

#include <cstdint>
#include <string>

#include "game/HighScores.h"
#include "game/StateScreens.h"
#include "platform/Checked.h"

namespace vz {

// The menu's pages, the values of TMenuState::MenuPage.
enum TPage : std::uint8_t {
  PageMain = 0,
  PageOptions = 1,
  PageCredits = 2,
  PageHighScores = 3,
  PageGameType = 4
};

struct TMenuState {
  std::uint8_t MenuPage = 0;  // a TPage
  std::int32_t MenuItem = 1;  // selected item of the page, 1-based
  CheckedArray<std::int32_t, 0, 4> MenuItemCount = MakeItemCounts();
  std::int32_t PrevItem = 100;       // the item selected before the last change; 100 matches none
  float SelZoom = 11.55F;            // label width of the selected item
  float PrevZoom = 10.5F;            // label width of PrevItem
  std::int32_t SelBright = 202;      // ambient grey of the selected item
  std::int32_t PrevBright = 101;     // ambient grey of PrevItem
  std::uint8_t MenuReady = 1;        // the selected item has finished growing
  std::int32_t HighScoreView = 1;    // game type whose table the high-score page shows
  std::uint8_t NameEntryActive = 0;  // a name is being typed into the table
  std::uint8_t KeySelect = 0;        // second Enter flag: cleared only when Enter and Space are up
  std::int32_t ReplayRank = 0;       // 1..10: a digit key asked for that rank's replay this poll
  std::uint16_t DigitsHeld = 0;      // bit r: the digit key of rank r is down
  std::string Notice;                // a line the high-score page shows for a moment
  std::int32_t NoticeMs = 0;         // how much longer it shows

 private:
  static CheckedArray<std::int32_t, 0, 4> MakeItemCounts() {
    CheckedArray<std::int32_t, 0, 4> counts;
    counts[0] = 5;
    counts[1] = 5;
    counts[2] = 0;
    counts[3] = 0;
    counts[4] = 5;
    return counts;
  }
};

extern TMenuState MenuState;

// Turns the keyboard snapshot into the menu's held flags: arrows and Esc with hold timers, Enter
// and Space together as one press seen once (KeyEnter, KeySelect). Skipped while InputLocked.
void PollMenuKeys();

enum class TMenuFrameResult { Running, ExitChosen, WatchReplay };

// One frame of the menu: selection, page actions, fades into the game, animations. ExitChosen
// when the player picked the exit item (the caller closes the window; the normal shutdown
// follows); WatchReplay when a digit key on the high-score page asked for the replay of rank
// MenuState.ReplayRank of the table shown (the caller starts it or calls ShowMenuNotice).
TMenuFrameResult MenuFrame();

// A line the high-score page shows for a few seconds (a replay that is missing or damaged).
void ShowMenuNotice(const std::string& text);
// A replay watched from the high-score page is over: the page comes back, fading in.
void ReturnFromReplay();

// Moves the menu to the page a stopped game hands the player back to (after StateFrame).
void ReturnToMenu(TBackToMenu how);

// A typed character while a name is being entered (Enter ends the entry, Backspace deletes). A
// name takes only what the font draws: a Latin-1 letter with an accent goes in as its plain letter,
// any other character the font lacks (a control character, a sign, byte 255) is dropped.
void NameEntryKeyPress(std::uint8_t ch);
// Ends a name entry as Enter does (the blanks around the name go, and a name left empty becomes
// the default name); nothing when none is open. Runs for Enter and when the game closes during the
// entry.
void FinishNameEntry();
// The tables as highscores.dat keeps them: a name still being typed is saved as the name an entry
// left empty gets, until Enter confirms the name.
THighScoreTable TablesAsSaved();
// The high-score page of a game type, with the blinking cursor on the name being typed.
void DrawHighScorePage(int gameType);

}  // namespace vz
