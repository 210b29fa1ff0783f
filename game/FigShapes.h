// The shapes of the seven figure kinds in their four turns, read once at start-up from
// data/figimages/images.dat and never changed afterwards. No shape is built into the program.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Checked.h"

namespace vz {

// Shapes[kind 1..7][turn 1..4][row 0..3][column 0..3]: non-zero is a brick. Row 0 is the top of
// the figure's 4 x 4 box, column 0 its left side.
using TShapeGrid = CheckedArray<CheckedArray<std::uint8_t, 0, 3>, 0, 3>;
using TShapeTable = CheckedArray<CheckedArray<TShapeGrid, 1, 4>, 1, 7>;

extern TShapeTable Shapes;

inline constexpr const char* kFigImagesFile = "data/figimages/images.dat";

// Fills Shapes from the figure-shape file (relative to the current directory). Raises
// InOutError naming the file and line when it is missing or a cell is not a decimal digit.
void LoadFigImages();
// The same from another file, for tools and tests.
void LoadFigImagesFrom(const std::string& fileName);

}  // namespace vz
