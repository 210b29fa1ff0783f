// The heads-up display of the game screen: two columns of figures beside the glass, and the
// large fading message with its bonus line above it. Rebuilt from the game state every frame.
#pragma once

#include <cstdint>
#include <string>

namespace vz {

// The two text columns (drawn after the background, before the figures). Each line stays in its
// column: one too long for it (a score of many digits) is drawn smaller. The score's line comes
// apart from the rest: it counts up frame by frame after points are made, where the others change
// only when a figure lands or a second passes. No other line reaches into its place, so the two
// may be drawn in either order.
void DrawHudTexts();
void DrawHudScore();
// The mark of a replay being watched, under the left column (drawn with the columns).
void DrawReplayMark();
// The message and its bonus line (drawn last, in front of everything).
void DrawMessage();

// The game time as minutes and seconds, each at least two digits: 05:07, 100:00.
std::string FormatGameTime(std::int32_t seconds);

}  // namespace vz
