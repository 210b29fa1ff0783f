#include "game/FigShapes.h"

#include "platform/TextFile.h"

namespace vz {

TShapeTable Shapes;

void LoadFigImages() { LoadFigImagesFrom(kFigImagesFile); }

void LoadFigImagesFrom(const std::string& fileName) {
  TTextReader in(fileName);
  // Fill a copy, so a malformed file leaves the table as it was.
  TShapeTable shapes;
  for (int kind = 1; kind <= 7; ++kind) {
    for (int turn = 1; turn <= 4; ++turn) {
      in.SkipLine();  // the block's label
      for (int row = 0; row <= 3; ++row) {
        for (int col = 0; col <= 3; ++col) {
          const char c = in.ReadChar();
          if (c < '0' || c > '9') {
            in.Fail(std::string("shape cell of kind ") + std::to_string(kind) + ", turn " +
                    std::to_string(turn) + " is not a digit");
          }
          shapes[kind][turn][row][col] = static_cast<std::uint8_t>(c - '0');
        }
        in.SkipLine();
      }
    }
  }
  Shapes = shapes;
}

}  // namespace vz
