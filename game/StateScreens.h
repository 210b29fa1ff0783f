// The states that stop a running game (pause, the abort question, game over), the fade to black
// between game and menu, and the pause bookkeeping that keeps paused time out of the game time.
#pragma once

namespace vz {

// How a stopped game hands the player back to the menu, once its fade to black is complete.
enum class TBackToMenu {
  No,         // the game stays
  MainPage,   // the abort was confirmed: the main page, first item
  ScorePage,  // game over without a place in the table: the game type's high-score page
  NameEntry,  // game over with a place: that page, the new entry's name being typed
};

// Runs instead of the game frame while the game is paused, over or asking whether to abort. At
// the end of the fade the game has left for the menu (MenuMode 1, a game over's score entered in
// the table); the caller moves the menu to the page the result names.
TBackToMenu StateFrame();
// The figure just placed does not fit: the game is over. The shown score stops at the final
// score, and the keys held at that moment do not act on the game-over screen.
void EndGame();
// The pause key acted.
void PauseGame();
// Ends the pause and the abort question; neither counts as time of play.
void ResumeGame();
// One step of the fade to black; sets FadeDone when it is complete.
void FadeOutStep();
// One step of the fade back from black; unlocks the keys when it is complete (keys held through
// the fade then act on the new screen only once pressed again).
void FadeInStep();

}  // namespace vz
