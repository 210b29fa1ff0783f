// Writes the figure-shape file: the seven kinds of four bricks in their four turns.
//
// Each turn is the previous one turned a quarter clockwise (the way turns go forward). The game
// animates a turn by swinging the figure about a pivot 1.5 cells right of the box's left edge and
// 1 cell below its top row, then snaps it to the next turn's cells; where a turned shape sits in
// its 4 x 4 box is chosen here so that this snap is as small as it can be (half a cell each way)
// and the four turns close into a cycle. Turns keep a brick in the box's top row where that costs
// no bigger snap, so a new figure shows at the top of the glass at once; the bar lying flat sits
// in the second row, one row down, because in the top row its turns would jump a cell and a half.
//
// Usage: gen_figimages OUTPUT
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

struct TCell {
  int i, j;  // box row (0 top), box column (0 left)
};
using TShape = std::vector<TCell>;

struct TKind {
  const char* Name;
  TShape Cells;
};

// The seven kinds in their first turn.
const std::array<TKind, 7> kKinds = {{
    {"I", {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
    {"O", {{0, 1}, {0, 2}, {1, 1}, {1, 2}}},
    {"T", {{0, 0}, {0, 1}, {0, 2}, {1, 1}}},
    {"S", {{0, 1}, {0, 2}, {1, 0}, {1, 1}}},
    {"Z", {{0, 0}, {0, 1}, {1, 1}, {1, 2}}},
    {"J", {{0, 0}, {0, 1}, {0, 2}, {1, 2}}},
    {"L", {{0, 0}, {0, 1}, {0, 2}, {1, 0}}},
}};

// A quarter turn clockwise on screen (rows grow downwards), normalised to the box's top-left.
TShape TurnClockwise(const TShape& s) {
  TShape t;
  for (const TCell& c : s) t.push_back({c.j, -c.i});
  return t;
}

TShape Shifted(const TShape& s, int di, int dj) {
  TShape t;
  for (const TCell& c : s) t.push_back({c.i + di, c.j + dj});
  return t;
}

bool InBox(const TShape& s) {
  return std::all_of(s.begin(), s.end(),
                     [](const TCell& c) { return c.i >= 0 && c.i <= 3 && c.j >= 0 && c.j <= 3; });
}

bool TouchesTop(const TShape& s) {
  return std::any_of(s.begin(), s.end(), [](const TCell& c) { return c.i == 0; });
}

// Every placement of a shape in the box whose top brick is in one of the top two rows.
std::vector<TShape> Placements(const TShape& s) {
  std::vector<TShape> out;
  for (int di = -6; di <= 6; ++di) {
    for (int dj = -6; dj <= 6; ++dj) {
      TShape t = Shifted(s, di, dj);
      if (InBox(t) && (TouchesTop(t) || TouchesTop(Shifted(t, -1, 0)))) out.push_back(t);
    }
  }
  return out;
}

// How far the cells jump when the swing about the pivot (row 1, column 1.5) ends and `to` is
// drawn in place of `from`. The jump is the same for every cell, so one cell tells it.
double Jump(const TShape& from, const TShape& to) {
  // The clockwise swing takes (i, j) to (j - 0.5, 2.5 - i); TurnClockwise keeps cell order.
  const TCell& a = from.front();
  const TCell& b = to.front();
  const double di = b.i - (a.j - 0.5);
  const double dj = b.j - (2.5 - a.i);
  return std::sqrt(di * di + dj * dj);
}

std::array<TShape, 4> BestCycle(const TShape& first) {
  std::array<TShape, 4> best;
  double bestCost = std::numeric_limits<double>::max();
  for (const TShape& t1 : Placements(first)) {
    for (const TShape& t2 : Placements(TurnClockwise(t1))) {
      for (const TShape& t3 : Placements(TurnClockwise(t2))) {
        for (const TShape& t4 : Placements(TurnClockwise(t3))) {
          // The fourth turn must turn back into the first exactly.
          const TShape back = TurnClockwise(t4);
          const int di = t1.front().i - back.front().i;
          const int dj = t1.front().j - back.front().j;
          std::array<double, 4> jumps = {Jump(t1, t2), Jump(t2, t3), Jump(t3, t4),
                                         Jump(t4, Shifted(back, di, dj))};
          // The largest snap counts most, then a turn that does not reach the top row, then
          // the sum of the snaps.
          double cost = 0;
          for (double j : jumps) cost = std::max(cost, j);
          for (double j : jumps) cost += j * 1e-3;
          for (const TShape* t : {&t1, &t2, &t3, &t4}) cost += TouchesTop(*t) ? 0 : 0.1;
          if (cost < bestCost - 1e-9) {
            bestCost = cost;
            best = {t1, t2, t3, t4};
          }
        }
      }
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_figimages OUTPUT\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  if (!out) {
    std::fprintf(stderr, "gen_figimages: cannot write %s\n", argv[1]);
    return 1;
  }
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    const std::array<TShape, 4> turns = BestCycle(kKinds[k].Cells);
    for (int t = 0; t < 4; ++t) {
      out << "Kind " << k + 1 << " (" << kKinds[k].Name << ") turn " << t + 1 << "\n";
      std::array<std::string, 4> rows = {"0000", "0000", "0000", "0000"};
      for (const TCell& c : turns[static_cast<std::size_t>(t)])
        rows[static_cast<std::size_t>(c.i)][static_cast<std::size_t>(c.j)] = '1';
      for (const std::string& r : rows) out << r << "\n";
    }
  }
  return out.good() ? 0 : 1;
}
