// The states that stop a running game (pause, the abort question, game over), the fade to black
// between game and menu, and the pause bookkeeping that keeps paused time out of the game time.
#pragma once

namespace vz {

// Runs instead of the game frame while the game is paused, over or asking whether to abort.
void StateFrame();
// The pause key acted.
void PauseGame();
// Ends the pause and the abort question; neither counts as time of play.
void ResumeGame();
// One step of the fade to black; sets FadeDone when it is complete.
void FadeOutStep();
// One step of the fade back from black; unlocks the keys when it is complete.
void FadeInStep();

}  // namespace vz
