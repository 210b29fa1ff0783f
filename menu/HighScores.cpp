#include "game/GameState.h"
#include "menu/unitMenu.h"

namespace vz {

THighScoreTable HighScores;

void UpdateTablePosition() {
  TGameState& g = GameState;
  for (int k = g.TablePosition - 1; k >= 1 && HighScores[g.GameType][k].Points < g.Score; --k) {
    g.TablePosition = k;
  }
}

void InsertHighScore() {
  TGameState& g = GameState;
  if (g.TablePosition > kHighScoreRanks) {
    MenuState.NameEntryActive = 0;
  } else {
    auto& table = HighScores[g.GameType];
    for (int rank = kHighScoreRanks; rank > g.TablePosition; --rank) table[rank] = table[rank - 1];
    table[g.TablePosition] = THighScoreEntry{"", g.Score};
    MenuState.NameEntryActive = 1;
    NewGame();
  }
  MenuState.MenuPage = 3;
  MenuState.MenuItem = 1;
  MenuState.HighScoreView = g.GameType;
}

}  // namespace vz
