// The sound effects: twenty effects played by number. Every request is also recorded, in order,
// so tests and the state dump can tell what the game asked to hear.
#pragma once

#include <vector>

namespace vz {

// Effect numbers.
enum TSoundEffect : int {
  sndYouAreGood = 0,
  sndSpectacular = 1,
  sndSmashing = 2,
  sndPerfect = 3,
  sndGreat = 4,
  sndFantastic = 5,
  sndExcellent = 6,
  sndWarning = 7,
  sndLineAdd = 8,
  sndLevelDone = 9,
  sndWellDone = 10,
  sndGoodJob = 11,
  sndMenuChange = 12,
  sndMenuEnter = 13,
  sndMenuMove = 14,
  sndGameOver = 15,
  sndFigureFall = 16,
  sndNewGame = 17,
  sndLineDel = 18,
  sndLineDelLow = 19,
};

inline constexpr int kSoundCount = 20;

// Volume step of the effects, 0 (silent) to 9.
extern int SoundVolume;

struct TSoundRequest {
  int Effect = 0;
  bool FromStart = false;
  bool operator==(const TSoundRequest&) const = default;
};

// Plays effect 0..19; from its start when restart is true, otherwise an effect still sounding
// keeps sounding.
void PlaySound(int effect, bool restart);

// What PlaySound was asked, oldest first.
const std::vector<TSoundRequest>& SoundRequests();
void ClearSoundRequests();

}  // namespace vz
