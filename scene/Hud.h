// The heads-up display of the game screen: two columns of figures beside the glass, and the
// large fading message with its bonus line above it. Rebuilt from the game state every frame.
#pragma once

#include <cstdint>
#include <string>

namespace vz {

// The two text columns (drawn after the background, before the figures). Each line stays in its
// column: one too long for it (a score of many digits) is drawn smaller.
void DrawHudTexts();
// The mark of a replay being watched, under the left column (drawn with the columns).
void DrawReplayMark();
// The message and its bonus line (drawn last, in front of everything).
void DrawMessage();

// The game time as minutes and seconds, each at least two digits: 05:07, 100:00.
std::string FormatGameTime(std::int32_t seconds);

}  // namespace vz
