#include "game/FigShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/Errors.h"
#include "tests/TestWorld.h"

namespace vz {
namespace {

// A shape file whose every block is `rows`, except the first row line of kind 1 turn 1.
std::string ShapeFile(const std::string& firstRowLine) {
  std::string text;
  for (int block = 0; block < 28; ++block) {
    text += "label\n";
    text += (block == 0 ? firstRowLine : "0000") + "\n";
    text += "0110\n0110\n0000\n";
  }
  return text;
}

std::string WriteTemp(const std::string& name, const std::string& text) {
  const auto path = std::filesystem::temp_directory_path() / name;
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

TEST(FigShapesFile, RowLineKeepsItsFirstFourDigitsAndIgnoresTheRest) {
  LoadFigImagesFrom(WriteTemp("vz_shapes_ok.dat", ShapeFile("0210 and a comment")));
  EXPECT_EQ(Shapes[1][1][0][0], 0);
  EXPECT_EQ(Shapes[1][1][0][1], 2);
  EXPECT_EQ(Shapes[1][1][0][2], 1);
  EXPECT_EQ(Shapes[1][1][0][3], 0);
  EXPECT_EQ(Shapes[7][4][1][1], 1);
  test::LoadShippedShapes();
}

TEST(FigShapesErrors, MalformedFilesAreRejectedWithTheirNameAndLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* where;
  };
  const Case cases[] = {
      {"vz_shapes_blanks.dat", ShapeFile("1 1 0"), "line 2"},
      {"vz_shapes_short.dat", ShapeFile("011"), "line 2"},
      {"vz_shapes_letter.dat", ShapeFile("01x0"), "line 2"},
      {"vz_shapes_cut.dat", ShapeFile("0110").substr(0, 300), "line 58"},
  };
  for (const Case& c : cases) {
    const std::string path = WriteTemp(c.name, c.text);
    try {
      LoadFigImagesFrom(path);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const InOutError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(path), std::string::npos) << what;
      EXPECT_NE(what.find(c.where), std::string::npos) << what;
    }
  }
  EXPECT_THROW(LoadFigImagesFrom("/nonexistent/images.dat"), InOutError);
}

TEST(FigShapesErrors, ARejectedFileLeavesTheTableAsItWas) {
  test::LoadShippedShapes();
  const TShapeTable before = Shapes;
  EXPECT_THROW(LoadFigImagesFrom(WriteTemp("vz_shapes_bad.dat", ShapeFile("1 1 0"))), InOutError);
  EXPECT_EQ(Shapes, before);
}

// The shipped shapes: every kind is four bricks, each turn is the one before turned a quarter
// clockwise (the forward direction), the fourth turns back into the first, every turn shows at
// the top of the glass, and a turn's swing ends at most half a cell each way from the next turn.
using TCellSet = std::set<std::pair<int, int>>;

TCellSet Cells(int kind, int turn) {
  TCellSet s;
  for (int i = 0; i <= 3; ++i)
    for (int j = 0; j <= 3; ++j)
      if (Shapes[kind][turn][i][j] != 0) s.insert({i, j});
  return s;
}

// Moves a set of cells so that its smallest row and column are 0.
TCellSet Normalised(const TCellSet& s) {
  int mi = 99, mj = 99;
  for (auto [i, j] : s) {
    mi = std::min(mi, i);
    mj = std::min(mj, j);
  }
  TCellSet t;
  for (auto [i, j] : s) t.insert({i - mi, j - mj});
  return t;
}

TCellSet TurnedClockwise(const TCellSet& s) {
  TCellSet t;
  for (auto [i, j] : s) t.insert({j, -i});
  return Normalised(t);
}

TEST(ShippedShapes, EachTurnIsAQuarterTurnOfTheOneBefore) {
  test::LoadShippedShapes();
  std::set<TCellSet> distinctKinds;
  for (int kind = 1; kind <= 7; ++kind) {
    for (int turn = 1; turn <= 4; ++turn) {
      const TCellSet here = Cells(kind, turn);
      const int next = turn % 4 + 1;
      EXPECT_EQ(here.size(), 4U) << "kind " << kind << " turn " << turn;
      EXPECT_EQ(TurnedClockwise(here), Normalised(Cells(kind, next)))
          << "kind " << kind << " turn " << turn << " to " << next;
      int topRow = 9;
      for (auto [i, j] : here) topRow = std::min(topRow, i);
      EXPECT_LE(topRow, 1) << "kind " << kind << " turn " << turn << " spawns below the top";
      // The swing about the pivot (row 1, column 1.5) takes cell (i, j) to (j - 0.5, 2.5 - i);
      // the snap to the next turn then moves every cell by the same small step.
      int minJ = 9, maxI = -9, nextMinI = 9, nextMinJ = 9;
      for (auto [i, j] : here) {
        minJ = std::min(minJ, j);
        maxI = std::max(maxI, i);
      }
      for (auto [i, j] : Cells(kind, next)) {
        nextMinI = std::min(nextMinI, i);
        nextMinJ = std::min(nextMinJ, j);
      }
      const double best = std::hypot(nextMinI - (minJ - 0.5), nextMinJ - (2.5 - maxI));
      EXPECT_LE(best, 0.71) << "kind " << kind << " jumps when turning from " << turn;
    }
    distinctKinds.insert(Normalised(Cells(kind, 1)));
  }
  EXPECT_EQ(distinctKinds.size(), 7U);
}

}  // namespace
}  // namespace vz
