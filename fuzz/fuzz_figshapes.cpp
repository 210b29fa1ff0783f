// The figure-shape file (data/figimages/images.dat) through LoadFigImagesFrom. A file it refuses
// raises InOutError and leaves the shapes as they were; one it takes has a digit in every cell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzFiles.h"
#include "game/FigShapes.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = vz::fuzz::WriteInput("images.dat", data, size);
  // A table no file can hold, to see whether a refused file changed it.
  vz::TShapeTable marked;
  for (auto& kind : marked)
    for (auto& turn : kind)
      for (auto& row : turn)
        for (auto& cell : row) cell = 0xEE;
  vz::Shapes = marked;
  try {
    vz::LoadFigImagesFrom(file);
  } catch (const vz::InOutError&) {
    if (!(vz::Shapes == marked)) std::abort();
    return 0;
  }
  for (const auto& kind : vz::Shapes)
    for (const auto& turn : kind)
      for (const auto& row : turn)
        for (auto cell : row)
          if (cell > 9) std::abort();
  return 0;
}
