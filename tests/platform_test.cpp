/*
 * Checks the platform layer's building blocks against worked results: matrices and sines, the
 * clock, seeded random numbers, range and overflow checks, file reading and saving, and the text
 * reader. There is no shared fixture, so a test builds its own input. The clock and the umask
 * belong to the whole process, and the tests that change them put them back before they end. The
 * file tests work in a folder under the system's temporary directory, named with the process id so
 * that runs at the same time don't collide.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/Checked.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Matrix.h"
#include "platform/Random.h"
#include "platform/TextFile.h"

namespace vz {
namespace {

// At counts rows and columns from 0, while the message adds 1 to each so that it reads like the
// field names, such as _43 for At(3, 2).
void ExpectMatrixNear(const TMatrix& actual, const TMatrix& expected, float tolerance = 1e-5F) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(actual.At(r, c), expected.At(r, c), tolerance) << "element _" << r + 1 << c + 1;
    }
  }
}

TEST(Matrix, CameraViewIsTranslationTowardsTheGlassCentre) {
  const TMatrix view = MatrixLookAtLH({5.5F, 10.5F, -19.0F}, {5.5F, 10.5F, 0.0F}, {0, 1, 0});
  // The eye and the target differ only in z, so the view has no turn in it: the plane z = 0 ends
  // up 19 in front of the camera.
  ExpectMatrixNear(view, MatrixTranslation(-5.5F, -10.5F, 19.0F));
}

TEST(Matrix, CameraProjectionHasTheDesignedElements) {
  const TMatrix proj = MatrixPerspectiveLH(1.0F, 0.75F, 1.0F, 25.0F);
  // All sixteen elements are compared, so the ones not set below must match what a default TMatrix
  // holds.
  TMatrix expected;
  expected._11 = 1.3728658F;
  // With 1.0 as the full vertical angle, this is 1 / tan(0.5); _11 is the same value times 0.75,
  // the height over the width.
  expected._22 = 1.8304877F;
  expected._33 = 25.0F / 24.0F;
  expected._34 = 1;
  // Together with _33 and the divide by w = z this maps the near plane to 0 and the far plane to
  // 1: at z = 1, 25/24 - 25/24 = 0, and at z = 25, (625/24 - 25/24) / 25 = 1.
  expected._43 = -25.0F / 24.0F;
  ExpectMatrixNear(proj, expected);
}

TEST(Matrix, ProductAppliesTheLeftMatrixFirst) {
  // Translate by 1 then scale by 2: x = (1 + 1) * 2.
  const TVector3 p = TransformPoint({1, 0, 0}, MatrixTranslation(1, 0, 0) * MatrixScaling(2));
  EXPECT_FLOAT_EQ(p.x, 4);
  // The other order scales first: 1 * 2 + 1 = 3. The two results differ, so a swapped product
  // can't pass.
  const TVector3 q = TransformPoint({1, 0, 0}, MatrixScaling(2) * MatrixTranslation(1, 0, 0));
  EXPECT_FLOAT_EQ(q.x, 3);
}

TEST(Matrix, RotationsTurnTheNextAxisTowardsTheOneAfter) {
  const float quarter = std::acos(-1.0F) / 2;
  struct Case {
    TMatrix m;
    TVector3 from, to;
  };
  // The cycle is x to y, y to z, z to x. A rotation with its sign reversed would land on the
  // negative axis and fail.
  const Case cases[] = {
      {MatrixRotationZ(quarter), {1, 0, 0}, {0, 1, 0}},
      {MatrixRotationX(quarter), {0, 1, 0}, {0, 0, 1}},
      {MatrixRotationY(quarter), {0, 0, 1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    const TVector3 r = TransformPoint(c.from, c.m);
    EXPECT_NEAR(r.x, c.to.x, 1e-6);
    EXPECT_NEAR(r.y, c.to.y, 1e-6);
    EXPECT_NEAR(r.z, c.to.z, 1e-6);
  }
}

// Our own sine and cosine stay within one float rounding of the true values over every angle a
// turn or a view reaches, at the quadrants' edges and far from zero too.
TEST(Matrix, SineAndCosineAreWithinOneRoundingOfTheTrueValues) {
  int checked = 0;
  for (float angle = -40; angle <= 40; angle += 0.0137F) {
    // The neighbouring float is tried as well, so the angles aren't all multiples of the step with
    // its accumulated rounding.
    for (const float a : {angle, std::nextafter(angle, 100.0F)}) {
      const TSineCosine sc = SineCosine(a);
      const double x = a;
      for (const auto& [ours, truth] : {std::pair{sc.Sin, std::sin(x)}, {sc.Cos, std::cos(x)}}) {
        const auto rounded = static_cast<float>(truth);
        // The allowance is the gap from the rounded true value to the next float towards 2. The
        // 1e-12 matters near zero, where that gap almost vanishes.
        ASSERT_LE(std::fabs(ours - truth),
                  std::fabs(std::nextafter(rounded, 2.0F) - rounded) + 1e-12)
            << "at " << a;
      }
      ++checked;
    }
  }
  const float quarter = std::acos(-1.0F) / 2;
  for (int k = -8; k <= 8; ++k) {
    const TSineCosine sc = SineCosine(static_cast<float>(k) * quarter);
    // The truth is taken at the float actually passed in, not at the exact multiple of a quarter
    // turn: the float misses it slightly, so the true sine there isn't quite 0.
    EXPECT_NEAR(sc.Sin, std::sin(static_cast<double>(static_cast<float>(k) * quarter)), 1e-7);
    EXPECT_NEAR(sc.Cos, std::cos(static_cast<double>(static_cast<float>(k) * quarter)), 1e-7);
  }
  EXPECT_EQ(SineCosine(0).Sin, 0);
  EXPECT_EQ(SineCosine(0).Cos, 1);
  // About 5,800 steps with two angles each give over 11,000 checks; this guards against a loop
  // that ends early.
  EXPECT_GT(checked, 10000);
}

TEST(Matrix, NonUniformScalingAndTranslationLandInTheirRows) {
  const TMatrix m = MatrixScaling(2, 3, 4) * MatrixTranslation(5, 6, 7);
  const TVector3 p = TransformPoint({1, 1, 1}, m);
  // Scaling comes first, so the translation isn't scaled: 1 * 2 + 5 = 7, 1 * 3 + 6 = 9, 1 * 4 + 7
  // = 11.
  EXPECT_FLOAT_EQ(p.x, 7);
  EXPECT_FLOAT_EQ(p.y, 9);
  EXPECT_FLOAT_EQ(p.z, 11);
  EXPECT_FLOAT_EQ(m._41, 5);
  EXPECT_FLOAT_EQ(m._43, 7);
}

TEST(Clock, VirtualClockDifferencesSurviveTheWrap) {
  // Two steps of 16 cross the 32-bit limit: 0xFFFFFFF0 goes to 0 and then to 0x10. An unsigned
  // difference still gives 32.
  UseVirtualClock(0xFFFFFFF0U, 16);
  const std::uint32_t before = Clock();
  AdvanceClock();
  AdvanceClock();
  EXPECT_EQ(Clock(), 0x10U);
  EXPECT_EQ(ClockDiff(Clock(), before), 32U);
  UseRealClock();
  EXPECT_FALSE(ClockIsVirtual());
}

TEST(Random, SameSeedSameSequenceAndEveryValueReachable) {
  SeedRandom(42);
  std::vector<int> first;
  for (int i = 0; i < 100; ++i) first.push_back(Random(7));
  SeedRandom(42);
  std::set<int> seen;
  for (int i = 0; i < 100; ++i) {
    const int v = Random(7);
    EXPECT_EQ(v, first[static_cast<std::size_t>(i)]);
    seen.insert(v);
  }
  // Seven values in 100 draws: the check depends on the seed, so another seed or generator could
  // miss a value by chance.
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
  for (int i = 0; i < 1000; ++i) {
    const double r = RandomReal();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
  EXPECT_EQ(Random(0), 0);
}

TEST(Checked, IndexOutsideTheRangeRaisesRangeError) {
  CheckedArray<int, 1, 20> rows;
  rows[1] = 5;
  rows[20] = 6;
  EXPECT_EQ(rows[1], 5);
  // Both bounds are inclusive: 1 and 20 are accepted above, and their outer neighbours 0 and 21
  // throw.
  EXPECT_THROW(rows[0], RangeError);
  EXPECT_THROW(rows[21], RangeError);
  EXPECT_THROW(CheckRange(8, 1, 7), RangeError);
}

TEST(Checked, ScoreAdditionRaisesOverflowError) {
  // The sum is exactly the largest 32-bit int, which must still pass; one more throws instead of
  // wrapping.
  EXPECT_EQ(CheckedAdd(2147483640, 7), 2147483647);
  EXPECT_THROW(CheckedAdd(2147483647, 1), OverflowError);
}

// The message of the InOutError that reading raises, or "" when it reads.
std::string ReadFailure(const std::string& path, std::size_t limit = kReadLimit) {
  // A missing file gives "" too, because ReadFileIfExists answers it with nullopt and doesn't
  // throw.
  try {
    ReadFileIfExists(path, limit);
  } catch (const InOutError& e) {
    return e.what();
  }
  return "";
}

TEST(ReadFile, OnlyRegularFilesWithinTheLimitAreRead) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vz_read_" + std::to_string(::getpid()));
  // A failed ASSERT leaves the test before the clean-up at its end, so a folder of the same name
  // may still be there.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "file").string(), fifo = (dir / "fifo").string();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read.
  std::ofstream(file, std::ios::binary) << std::string(1 << 20, 'x');
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  EXPECT_EQ(ReadFileIfExists(file)->size(), std::size_t{1} << 20);
  // A file longer than the size it gives (as /proc's say 0) is read to its end.
  EXPECT_NE(ReadFileIfExists("/proc/self/status")->find("VmHWM:"), std::string::npos);
  EXPECT_EQ(ReadFileIfExists((dir / "missing").string()), std::nullopt);
  // A path that goes through a regular file counts as missing, not as an error.
  EXPECT_EQ(ReadFileIfExists(file + "/below-a-file"), std::nullopt);
  // A FIFO with no writer would wait for ever; a folder or a device is no file to read either.
  EXPECT_EQ(ReadFailure(fifo), fifo + ": not a regular file");
  EXPECT_EQ(ReadFailure(dir.string()), dir.string() + ": not a regular file");
  EXPECT_EQ(ReadFailure("/dev/zero"), "/dev/zero: not a regular file");
  // The limit: exactly at it reads, one byte past it is refused naming the file and the limit.
  EXPECT_EQ(ReadFailure(file, std::size_t{1} << 20), "");
  EXPECT_EQ(ReadFailure(file, (std::size_t{1} << 20) - 1),
            file + ": larger than 1048575 bytes, the most the game reads of one file");
  fs::remove_all(dir);
}

TEST(SaveFile, ALinkIsWrittenThroughAndPermissionsStay) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vz_save_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "dotfiles");
  auto modeOf = [](const fs::path& p) {
    struct stat info {};
    EXPECT_EQ(::stat(p.c_str(), &info), 0) << p;
    // The mask drops the file type bits and keeps the permissions.
    return info.st_mode & 07777;
  };
  // A chain of two links, the second one relative to its own folder.
  const fs::path target = dir / "dotfiles" / "config.ini", hop = dir / "dotfiles" / "hop";
  const fs::path link = dir / "config.ini";
  std::ofstream(target) << "old";
  // 0600 differs from the 0644 a new file gets below, so a replacement that lost the old
  // permissions would show.
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  // Resolved from the wrong folder, this name would lead back to the first link and make a loop.
  fs::create_symlink("config.ini", hop);
  fs::create_symlink(hop, link);
  WriteFileAtomically(link.string(), "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(hop));
  EXPECT_EQ(ReadFileIfExists(target.string()), "new");
  EXPECT_EQ(modeOf(target), 0600U);
  // The two entries are the target and the hop link.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "dotfiles"), fs::directory_iterator{}), 2)
      << "no temporary file is left";

  // A link to a file not made yet makes it; a new file gets the usual permissions.
  const fs::path dangling = dir / "highscores.dat", later = dir / "dotfiles" / "highscores.dat";
  fs::create_symlink(later, dangling);
  // The umask is pinned so that the result doesn't depend on who runs the test: 0666 without 022
  // is 0644.
  const mode_t mask = ::umask(022);
  WriteFileAtomically(dangling.string(), "scores");
  WriteFileAtomically((dir / "plain").string(), "plain");
  ::umask(mask);
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(ReadFileIfExists(later.string()), "scores");
  EXPECT_EQ(modeOf(later), 0644U);
  EXPECT_EQ(modeOf(dir / "plain"), 0644U);

  // A leftover of a killed save through the link sits beside the target and is cleared there.
  const std::string leftover = SaveInProgressName(target.string(), "a1B2c3");
  std::ofstream(leftover) << "half";
  RemoveSaveLeftovers(link.string());
  EXPECT_FALSE(fs::exists(leftover));

  // A loop of links is refused, naming the file.
  fs::create_symlink(dir / "loop2", dir / "loop1");
  fs::create_symlink(dir / "loop1", dir / "loop2");
  EXPECT_THROW(WriteFileAtomically((dir / "loop1").string(), "x"), InOutError);
  fs::remove_all(dir);
}

TEST(ReadFile, QuotedInputIsCutShort) {
  EXPECT_EQ(Quoted("abc"), "'abc'");
  EXPECT_EQ(Quoted(std::string(1000, 'y')), "'" + std::string(40, 'y') + "...'");
}

TEST(TextReader, NumbersSkipBlanksAndLineEndsAndUseTheFullStop) {
  TTextReader in("nums.txt", "  1.5\t-0.25\r\n\n2E-3 +3 7 trailing words\n-12\n");
  EXPECT_FLOAT_EQ(in.ReadReal(), 1.5F);
  EXPECT_FLOAT_EQ(in.ReadReal(), -0.25F);
  EXPECT_FLOAT_EQ(in.ReadReal(), 0.002F);
  EXPECT_EQ(in.ReadInt(), 3);
  EXPECT_EQ(in.ReadInt(), 7);
  in.SkipLine();
  EXPECT_EQ(in.Line(), 4);
  EXPECT_EQ(in.ReadInt(), -12);
  EXPECT_EQ(in.ReadInt(), 0) << "a number asked for at the end of the file reads as 0";
  EXPECT_TRUE(in.Eof());
}

TEST(TextReader, MalformedNumbersNameTheFileAndLine) {
  // Some of these begin with a valid number, so the reader must judge the whole token and not stop
  // at the first character that doesn't fit.
  const char* bad[] = {"abc", "1,5", "+-1", "1.5.2", "12x"};
  for (const char* token : bad) {
    TTextReader in("model.txt", std::string("Vertices\n") + token + "\n");
    in.SkipLine();
    try {
      in.ReadReal();
      ADD_FAILURE() << token << " was accepted";
    } catch (const InOutError& e) {
      EXPECT_NE(std::string(e.what()).find("model.txt, line 2"), std::string::npos) << e.what();
    }
  }
  TTextReader ints("list.txt", "1.5\n");
  // A valid real is refused as an integer, not cut down to 1.
  EXPECT_THROW(ints.ReadInt(), InOutError);
}

TEST(TextReader, LinesAndCharactersKeepBlanks) {
  TTextReader in("t.txt", "  spaced  \r\nab\n");
  EXPECT_EQ(in.ReadLine(), "  spaced  ");
  EXPECT_EQ(in.ReadChar(), 'a');
  EXPECT_EQ(in.ReadChar(), 'b');
  EXPECT_EQ(in.ReadChar(), '\n');
  // The end of the text counts as the end of a line, even after the last line end has been read.
  EXPECT_TRUE(in.Eoln());
  EXPECT_THROW(TTextReader("/nonexistent/file.dat"), InOutError);
}

}  // namespace
}  // namespace vz
