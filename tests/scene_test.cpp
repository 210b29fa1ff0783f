// The model loader, the drawing of bricks, figures and frames, the brick textures and the game
// scene, on the recording device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/DebugLog.h"
#include "font/Font.h"
#include "game/GameState.h"
#include "menu/MenuDraw.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Picture.h"
#include "platform/RecordingDevice.h"
#include "render/Display.h"
#include "render/Gpu.h"
#include "render/ModelLoader.h"
#include "scene/BrickTextures.h"
#include "scene/GameScene.h"
#include "scene/ModelDraw.h"
#include "scene/PauseBanner.h"
#include "tests/TestWorld.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// The cast is unchecked, so it relies on each test leaving a TRecordingDevice in Gpu.Device. A
// test that swaps the device must put in another of the same type.
TRecordingDevice& Device() { return static_cast<TRecordingDevice&>(*Gpu.Device); }

// Puts the globals the drawing code reads (Gpu and Models) into a known state before each test and
// gives the test a directory of its own. Scene and GameState are not reset here, so a test that
// changes them has to put them back or set what it needs.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run side by side out of each other's files.
    // Whatever an earlier run left under the same name is removed first.
    dir_ = fs::temp_directory_path() /
           ("vz_scene_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The user directory comes before the log: LogLines reads debug.txt from dir_, so the log must
    // be started with that directory in place.
    SetUserDir(dir_.string());
    StartDebugLog();
    Gpu = TGpu{};
    Gpu.Device = std::make_unique<TRecordingDevice>();
    Gpu.TextureFormat = FormatA8R8G8B8;
    // The sizes are vertices times bytes per vertex: 24 for a position and a normal (six floats),
    // 36 with a colour and a texture coordinate added (12 + 12 + 4 + 8). The 144 bytes of the
    // effects quad are four vertices of 36.
    Gpu.Device->CreateVertexBuffer(kModelBufferVertices * 24, kFvfPlain, &Gpu.ModelVertices);
    Gpu.Device->CreateVertexBuffer(kModelBufferVertices * 36, kFvfTextured, &Gpu.TexModelVertices);
    Gpu.Device->CreateVertexBuffer(64, kFvfColored, &Gpu.FadeQuad);
    Gpu.Device->CreateVertexBuffer(144, kFvfTextured, &Gpu.EffectsQuad);
    // Slots and vertex cursors start again at zero, which the tests count on when they name a slot
    // or a first vertex.
    Models = TModelStore{};
  }
  void TearDown() override {
    // The device and its buffers go first, then the user directory is taken off dir_ before the
    // directory is deleted.
    Gpu = TGpu{};
    SetUserDir("");
    fs::remove_all(dir_);
  }
  // Returns the full path, because the loader's log lines and errors are compared with the path it
  // was given. The stream is a temporary, so the file is closed and complete before the path is
  // returned.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // Reads in binary and strips one '\r' from each line, so the expected texts need no line-end
  // characters.
  std::vector<std::string> LogLines() {
    std::ifstream in(dir_ / "debug.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  fs::path dir_;
};

// The smallest textured model: three vertices, one triangle and its texture coordinates. It ends
// with a newline so that a test can append further sections to it.
const char* kTexturedTriangle =
    "Vertices\n3\n0 0 0\n1 0 0\n0 1 0\nTriangles\n1\n0 1 2\nTrianglesTex\n1\n0 1 2\nTexture\n3\n0 "
    "0\n1 0\n0 1\n";

// A model with a vertex but no triangle still passes through the normal and buffer steps, so each
// of them logs its line although there is nothing to fill.
TEST_F(SceneTest, AListWithOneVerticesOnlyFileLogsNineLines) {
  const std::string model = Write("only.txt", "Vertices\n1\n0 0 0\n");
  Write("list.dat", model + "\n");
  fs::create_directories(dir_ / "data");
  fs::copy_file(dir_ / "list.dat", dir_ / "data" / "models.dat");
  // InitModels finds data/models.dat relative to the working directory, which belongs to the whole
  // process. It is put back before TearDown deletes dir_.
  const fs::path old = fs::current_path();
  fs::current_path(dir_);
  InitModels();
  fs::current_path(old);
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{
                model + " Vertices done", model + " model loads succesfuly",
                model + " normals calculate ok", model + " smooth normals calculate ok",
                model + " fill VB - lock ok", model + " fill VB - done",
                model + " fill VB - unlock ok", model + " load done!", model + " - done"}));
}

TEST_F(SceneTest, UnknownLinesAreLoggedAndSkippedAndTheLastKindSectionDecides) {
  // "Vertices " with a trailing blank is no keyword; its count line is then no keyword either.
  LoadModel(Write("blank.txt", "Vertices \n3\n"));
  const auto lines = LogLines();
  // Two lines, two errors: "Vertices " is not recognised, so the 3 is not taken as its count and
  // is reported as well. Loading goes on without an exception.
  EXPECT_EQ(lines[0], "Error of loading model");
  EXPECT_EQ(lines[1], "Error of loading model");

  LoadModel(Write("tex_then_list.txt",
                  std::string(kTexturedTriangle) + "MaterialList\n1\nMaterial\n1 0 0 1\n\n\n\n"));
  LoadModel(Write("list_then_tex.txt", std::string("MaterialList\n1\n") + kTexturedTriangle));
  // blank.txt used up slot 0 although nothing in it was understood, so the next two files are in
  // slots 1 and 2. They hold the same two kinds of section in opposite order, and the later one
  // settles Textured.
  const TDescription& plain = Models.ModelDescriptions[1];
  EXPECT_FALSE(plain.Textured);
  EXPECT_TRUE(plain.SingleMaterial);
  EXPECT_EQ(plain.Material.Diffuse, (TColorValue{1, 0, 0, 1}));
  EXPECT_EQ(plain.Material.Ambient, (TColorValue{1, 0, 0, 1}));
  EXPECT_TRUE(Models.ModelDescriptions[2].Textured);
}

TEST_F(SceneTest, CursorsAdvanceByThreeVerticesPerTriangleAndTheSixthModelReplacesTheFifth) {
  const std::string tex = Write("tex.txt", kTexturedTriangle);
  const std::string plain =
      Write("plain.txt",
            "Vertices\n4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\nTriangles\n2\n0 1 2\n0 2 3\n"
            "MaterialList\n1\nMaterial\n0 1 0 1\n\n\n\n");
  // Each kind of model has its own buffer and cursor. The textured files add 3 vertices each and
  // start at 0, 3 and 6, ending at 9; the plain ones add 2 x 3 and start at 0 and 6, ending at 12.
  // The slots filled are 0 to 4.
  for (const std::string& file : {tex, plain, tex, plain, tex}) LoadModel(file);
  EXPECT_EQ(Models.ModelDescriptions[2].FirstVertex, 3);
  EXPECT_EQ(Models.ModelDescriptions[3].FirstVertex, 6);
  EXPECT_EQ(Models.TexVertexCursor, 9);
  EXPECT_EQ(Models.PlainVertexCursor, 12);
  LoadModel(plain);  // a sixth line loads into slot 4 again
  EXPECT_EQ(Models.NextModelSlot, 4);
  EXPECT_FALSE(Models.ModelDescriptions[4].Textured);
  EXPECT_EQ(Models.ModelDescriptions[4].TriangleCount, 2);
  // Only the slot is reused. The vertices go on from the plain cursor, 12, and do not overwrite
  // those loaded before.
  EXPECT_EQ(Models.ModelDescriptions[4].FirstVertex, 12);
}

TEST_F(SceneTest,
       NormalsAreFlatForTexturedAndSmoothForPlainModelsAndDegenerateTrianglesAddNothing) {
  // Two triangles share an edge at a right angle; a third is degenerate (all corners on a line).
  const std::string text =
      "Vertices\n5\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n2 0 0\nTriangles\n3\n0 1 2\n0 3 1\n0 1 4\n"
      "MaterialList\n1\nMaterial\n1 1 1 1\n\n\n\n";
  // The second triangle, (0 3 1), gives (0, 0, -1) x (-1, 0, 1) = (0, 1, 0). Added to the first
  // normal that is (0, 1, 1), or sqrt(0.5) in Y and Z at unit length. The third triangle also uses
  // vertex 0 and must not shift this.
  LoadModel(Write("smooth.txt", text));
  // The buffer holds three vertices per triangle in file order, not the file's vertex list. So
  // v[0] is the first corner of triangle 0, and v[8] is the last corner of triangle 2, which is
  // vertex 4.
  const auto* v = reinterpret_cast<const TPlainVertex*>(Gpu.ModelVertices->Bytes().data());
  const float h = std::sqrt(0.5F);
  // Vertex 0 belongs to both real triangles: the normals (0, 0, 1) and (0, 1, 0) average.
  EXPECT_NEAR(v[0].NX, 0, 1e-6);
  EXPECT_NEAR(v[0].NY, h, 1e-6);
  EXPECT_NEAR(v[0].NZ, h, 1e-6);
  // Vertex 4 belongs to the degenerate triangle alone and keeps (0, 0, 0).
  EXPECT_EQ(v[8].NX, 0);
  EXPECT_EQ(v[8].NY, 0);
  EXPECT_EQ(v[8].NZ, 0);
  // The face normal of (0 1 2): (P0 - P1) x (P1 - P2) = (-1, 0, 0) x (1, -1, 0) = (0, 0, 1).
  LoadModel(Write("flat.txt", kTexturedTriangle));
  // The textured buffer is separate from the plain one, so this second model begins at its vertex
  // 0. The normal is exactly (0, 0, 1) on the corner, and U is 1 from the second coordinate line,
  // "1 0".
  const auto* t = reinterpret_cast<const TTexVertex*>(Gpu.TexModelVertices->Bytes().data());
  EXPECT_EQ(t[2].NZ, 1);
  EXPECT_EQ(t[2].Diffuse, 0xFFFFFFFFU);
  EXPECT_EQ(t[1].U, 1);
}

TEST_F(SceneTest, MalformedModelsAreRefusedNamingTheFileAndLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* line;
  };
  const Case cases[] = {
      {"bad_number.txt", "Vertices\n1\n0 x 0\n", "line 3"},
      {"negative.txt", "Vertices\n-2\n", "line 2"},
      // Longer than any model can use: refused before room is made for the entries.
      {"long_list.txt", "Vertices\n300001\n", "line 2"},
      {"long_index_list.txt", "MaterialList\n2\n300001\n", "line 3"},
      {"vertex_index.txt", "Vertices\n3\n0 0 0\n1 0 0\n0 1 0\nTriangles\n1\n0 1 3\n", "line 8"},
      {"few_tex.txt",
       "Vertices\n3\n0 0 0\n1 0 0\n0 1 0\nTriangles\n2\n0 1 2\n0 2 1\nTrianglesTex\n1\n0 1 "
       "2\nTexture\n1\n0 0\n",
       "line 11"},
      {"material_index.txt",
       "Vertices\n3\n0 0 0\n1 0 0\n0 1 0\nTriangles\n1\n0 1 2\nMaterialList\n2\n1\n5\n", "line 12"},
      {"extra_material.txt",
       "MaterialList\n2\n0\nMaterial\n1 1 1 1\n\n\n\nMaterial\n1 1 1 1\n\n\n\nMaterial\n0 0 0 "
       "1\n\n\n\n",
       "line 15"},
  };
  for (const Case& c : cases) {
    // The path and the line are searched for as one piece, "<path>, line N", so a message that
    // gives them apart does not pass.
    const std::string path = Write(c.name, c.text);
    try {
      LoadModel(path);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const InOutError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(path + ", " + c.line), std::string::npos) << what;
    }
  }
  // A texture index past the coordinate list is a RangeError, not the InOutError of the cases
  // above, so a caller that catches only one of them misses the other.
  EXPECT_THROW(LoadModel(Write("uv.txt",
                               "Vertices\n3\n0 0 0\n1 0 0\n0 1 0\nTriangles\n1\n0 1 "
                               "2\nTrianglesTex\n1\n0 1 9\nTexture\n1\n0 0\n")),
               RangeError);
  EXPECT_THROW(LoadModel((dir_ / "missing.txt").string()), InOutError);

  fs::create_directories(dir_ / "data");
  Write("data/models.dat", Write("ok.txt", kTexturedTriangle) + "\n\n");
  const fs::path old = fs::current_path();
  fs::current_path(dir_);
  try {
    InitModels();
    ADD_FAILURE() << "a blank line in the list was accepted";
  } catch (const InOutError& e) {
    EXPECT_NE(std::string(e.what()).find("data/models.dat, line 2"), std::string::npos) << e.what();
  }
  // A listed model that is not there is blamed on the list's line.
  Write("data/models.dat", Write("ok.txt", kTexturedTriangle) + "\ngone.txt\n");
  try {
    InitModels();
    ADD_FAILURE() << "a missing model was accepted";
  } catch (const InOutError& e) {
    EXPECT_NE(std::string(e.what()).find("data/models.dat, line 2: the model file gone.txt"),
              std::string::npos)
        << e.what();
  }
  fs::current_path(old);
}

TEST_F(SceneTest, AModelPastTheBufferCapacityIsRefused) {
  // Leaves room for two vertices where a triangle needs three, the smallest overrun there can be.
  Models.TexVertexCursor = kModelBufferVertices - 2;
  EXPECT_THROW(LoadModel(Write("tex.txt", kTexturedTriangle)), InOutError);
}

// The six material indices 0 0 1 1 1 0 form runs of 2, 3 and 1 triangles, which start at vertices
// 0, 2 x 3 = 6 and 5 x 3 = 15. Triangles are not regrouped by material, so material 0 is drawn
// twice.
TEST_F(SceneTest, MaterialRunsBecomeOneDrawEach) {
  LoadModel(Write(
      "runs.txt",
      "Vertices\n3\n0 0 0\n1 0 0\n0 1 0\nTriangles\n6\n0 1 2\n0 1 2\n0 1 2\n0 1 2\n0 1 2\n0 1 2\n"
      "MaterialList\n2\n6\n0\n0\n1\n1\n1\n0\n"
      "Material\n1 0 0 1\n\n\n\nMaterial\n0 0 1 1\n\n\n\n"));
  TModel model(0, 0, 0, 0);
  Device().ClearRecord();
  DrawModel(model);
  const auto& draws = Device().Draws();
  ASSERT_EQ(draws.size(), 3U);
  EXPECT_EQ(draws[0].StartVertex, 0U);
  EXPECT_EQ(draws[0].Count, 2U);
  EXPECT_EQ(draws[1].StartVertex, 6U);
  EXPECT_EQ(draws[1].Count, 3U);
  EXPECT_EQ(draws[1].State.Material.Diffuse, (TColorValue{0, 0, 1, 1}));
  EXPECT_EQ(draws[2].StartVertex, 15U);
  EXPECT_EQ(draws[2].Count, 1U);
}

// Where each brick of a figure is drawn: the translation of its world matrix, in draw order.
std::vector<TVector3> FigureBrickPositions(TFigure& figure) {
  // The record is cleared first, so the positions belong to this figure alone. It stays in place
  // afterwards, and a test may read more from Device().Draws() until the next call.
  Device().ClearRecord();
  DrawFigure(figure);
  std::vector<TVector3> at;
  for (const TDrawRecord& d : Device().Draws())
    at.push_back({d.State.World._41, d.State.World._42, d.State.World._43});
  return at;
}

TEST_F(SceneTest, FiguresAreDrawnBrickByBrickScaledAndSwungAboutTheirPivot) {
  test::StartFreshGame();
  Gpu.Device = std::make_unique<TRecordingDevice>();
  // Bricks are drawn from slot 0 or slot 1 according to the quality setting, so both hold a model
  // here.
  LoadModel(Write("tex.txt", kTexturedTriangle));
  LoadModel(Write("tex.txt", kTexturedTriangle));
  // The square (kind 2) holds box cells (0, 1), (0, 2), (1, 1), (1, 2).
  TFigure figure(2, 1, 4, 15, -0.5F, 1.0F);
  // At full size cell (row, col) lies at x = PosX + col, y = PosY - row. The first cell, (0, 1),
  // comes to 4 + 1 = 5 and 15; the last, (1, 2), to 4 + 2 = 6 and 15 - 1 = 14.
  auto at = FigureBrickPositions(figure);
  ASSERT_EQ(at.size(), 4U);
  EXPECT_FLOAT_EQ(at[0].x, 5);
  EXPECT_FLOAT_EQ(at[0].y, 15);
  EXPECT_FLOAT_EQ(at[0].z, -0.5F);
  EXPECT_FLOAT_EQ(at[3].x, 6);
  EXPECT_FLOAT_EQ(at[3].y, 14);

  // Scale and ScaleMatrix are changed as a pair. The step between cells shrinks to 0.4 and the
  // figure moves 1.2 to the right and down, which agrees with 2 x (1 - Scale): 1.2 here and 0 at
  // full size.
  figure.Scale = 0.4F;
  figure.ScaleMatrix = MatrixScaling(0.4F);
  at = FigureBrickPositions(figure);
  EXPECT_FLOAT_EQ(at[0].x, 4 + 0.4F + 1.2F);
  EXPECT_FLOAT_EQ(at[0].y, 15 - 1.2F);
  EXPECT_NEAR(at[1].x - at[0].x, 0.4F, 1e-5);
  EXPECT_FLOAT_EQ(Device().Draws()[0].State.World._11, 0.4F);

  // A quarter turn that takes +x to +y: cell (0, 1) at offset (-0.5, +1) from the pivot
  // (PosX + 1.5, PosY - 1) turns to (-1, -0.5).
  figure.Scale = 1;
  figure.ScaleMatrix = MatrixIdentity();
  figure.Turning = true;
  GameState.TurnMatrix = MatrixRotationZ(std::acos(-1.0F) / 2);
  at = FigureBrickPositions(figure);
  EXPECT_NEAR(at[0].x, 4 + 1.5 - 1, 1e-5);
  EXPECT_NEAR(at[0].y, 15 - 1 - 0.5, 1e-5);
  // With no rotation the way to the pivot and back must cancel out, so a turning figure lies
  // exactly where one at rest does.
  GameState.TurnMatrix = MatrixIdentity();
  const auto still = FigureBrickPositions(figure);
  figure.Turning = false;
  const auto unturned = FigureBrickPositions(figure);
  for (std::size_t k = 0; k < still.size(); ++k) {
    EXPECT_FLOAT_EQ(still[k].x, unturned[k].x);
    EXPECT_FLOAT_EQ(still[k].y, unturned[k].y);
  }
}

TEST_F(SceneTest, BricksFollowTheQualitySettingAtTheNextDraw) {
  LoadModel(Write("a.txt", kTexturedTriangle));
  LoadModel(Write("b.txt", std::string(kTexturedTriangle) + "Triangles\n1\n0 2 1\n"));
  // The brick takes its model from Scene.BrickQuality when it is drawn, not when it is made. The
  // start vertex tells the two models apart: 0 for slot 0 and 3 for slot 1.
  TBrick brick(3, 1, 1, 0);
  Scene.BrickQuality = 1;
  Device().ClearRecord();
  DrawBrick(brick);
  EXPECT_EQ(brick.ModelIndex, 1);
  EXPECT_EQ(Device().Draws()[0].StartVertex, 3U);
  Scene.BrickQuality = 0;
  DrawBrick(brick);
  EXPECT_EQ(Device().Draws()[1].StartVertex, 0U);
  // Scene is global and this fixture does not reset it, so the setting is put back for the tests
  // that follow.
  Scene.BrickQuality = 1;
}

TEST_F(SceneTest, BrickTexturesTintThePictureEightWays) {
  struct Case {
    int k;
    TFormat format;
    std::uint8_t r, g, b;
    std::uint32_t texel;
  };
  // From (200, 100, 50), tint 1 keeps all channels, 2 only red, 5 red and green, and 8 takes 0.3
  // of each: 60, 30, 15. The 4-bit format drops the low four bits (200 / 16 = 12) and leaves its
  // alpha bits 0, while the 1-5-5-5 format sets its alpha bit and keeps 255 / 8 = 31 and 8 / 8 =
  // 1.
  const Case cases[] = {
      {1, FormatA8R8G8B8, 200, 100, 50, 0xFFC86432U},
      {2, FormatA8R8G8B8, 200, 100, 50, 0xFFC80000U},
      {5, FormatA8R8G8B8, 200, 100, 50, 0xFFC86400U},
      {8, FormatA8R8G8B8, 200, 100, 50, 0xFF3C1E0FU},
      {1, FormatA4R4G4B4, 200, 100, 50, 12 * 256 + 6 * 16 + 3},
      {8, FormatA8R8G8B8, 5, 0, 0, 0xFF020000U},   // 5 x 0.3f = 1.50000006 rounds up to 2
      {8, FormatA8R8G8B8, 25, 0, 0, 0xFF080000U},  // 7.50000029 rounds to 8
      {1, FormatA1R5G5B5, 255, 0, 8, 0x8000U | 31U << 10 | 1U},
  };
  for (const Case& c : cases) EXPECT_EQ(BrickTexel(c.k, c.format, c.r, c.g, c.b), c.texel) << c.k;

  // The picture's top row becomes the texture's last texel row.
  TPicture picture;
  picture.Width = 1;
  picture.Height = 2;
  // Red above blue, one pixel wide: red must come out in texel row 1 and blue in row 0.
  picture.Rgb = {255, 0, 0, 0, 0, 255};
  fs::create_directories(dir_ / "data" / "models");
  SaveBmp((dir_ / kBrickPictureFile).string(), picture);
  const fs::path old = fs::current_path();
  fs::current_path(dir_);
  InitBrickTextures();
  fs::current_path(old);
  // InitBrickTextures leaves the array empty, and BrickTexture fills an entry when asked. By then
  // the working directory has been put back, so the picture has to be read during the init call.
  EXPECT_EQ(BrickTextures[1], nullptr) << "made when first drawn";
  EXPECT_EQ(BrickTexture(1)->TexelColor(0, 1), 0xFFFF0000U);
  EXPECT_EQ(BrickTexture(1)->TexelColor(0, 0), 0xFF0000FFU);
  EXPECT_EQ(BrickTexture(3)->TexelColor(0, 1), 0xFF000000U);
  // The array is global and outlives the test's device, so its textures are released before
  // TearDown drops the device.
  for (TTextureRef& t : BrickTextures) t.reset();
}

TEST(StateBanner, TheSwingStopsAtThreeDegreesAndTurnsBack) {
  // 625 steps of 16 ms make the ten seconds. The globals are set here because this test has no
  // fixture to do it.
  GameState.FrameDelta = 16;
  Scene.SwingAngle = 0;
  Scene.SwingDir = 1;
  const float limit = 3 * std::acos(-1.0F) / 180;
  float largest = 0;
  int reversals = 0;
  for (int i = 0; i < 625; ++i) {  // ten seconds
    const int dir = Scene.SwingDir;
    SwingBanner();
    largest = std::max(largest, std::fabs(Scene.SwingAngle));
    if (Scene.SwingDir != dir) {
      ++reversals;
      // The step that would pass the limit is cut to the limit itself and turns the direction
      // round. So the angle has the sign of the direction before the call, which is why dir is
      // saved first.
      EXPECT_FLOAT_EQ(Scene.SwingAngle, static_cast<float>(dir) * limit);
    }
  }
  EXPECT_LE(largest, limit);
  // A full back-and-forth cycle takes about 0.8 s: some 25 turns in ten seconds.
  EXPECT_GE(reversals, 23);
  // A turn comes every half cycle, about 0.4 s, so 25 is the most that fits. Cutting the last step
  // of a swing loses part of its motion, which can bring the count down a little.
  EXPECT_LE(reversals, 25);
}

// Adds what DrawGameScene needs to SceneTest: a fresh game, all five model slots, the quads and
// one texture object for each use.
class GameSceneTest : public SceneTest {
 protected:
  void SetUp() override {
    // The base comes first, because the models, quads and textures below need its device, buffers
    // and user directory.
    SceneTest::SetUp();
    test::StartFreshGame();
    for (int i = 0; i < 5; ++i) LoadModel(Write("tex.txt", kTexturedTriangle));
    InitPictureQuad();
    InitBrickMaterial();
    CreateGlassFrames();
    for (int t = 1; t <= 4; ++t) {
      // The 1 x 1 textures are never looked at. Each is a separate object, so the pointer in a
      // draw record tells what was drawn.
      Gpu.Device->CreateTexture(1, 1, FormatA8R8G8B8, &Scene.GameBackgrounds[t]);
      Gpu.Device->CreateTexture(1, 1, FormatA8R8G8B8, &Scene.SparkTextures[t]);
    }
    for (int n = 1; n <= 3; ++n)
      Gpu.Device->CreateTexture(1, 1, FormatA8R8G8B8, &Scene.StateTextures[n]);
    for (TTextureRef& t : BrickTextures) Gpu.Device->CreateTexture(1, 1, FormatA8R8G8B8, &t);
    // Two lights are on before the scene is drawn, so a draw that leaves one out shows a single
    // light in its record.
    Gpu.Device->LightEnable(1, true);
    Gpu.Device->LightEnable(4, true);
    GameState.GameType = 2;
    // Cleared last, so that the calls made while setting up are not counted as part of the scene.
    Device().ClearRecord();
  }
  void TearDown() override {
    // Scene, the brick textures and the picture quad are globals that hold device objects. They
    // are released while the device still exists; the base then drops the device.
    Scene = TSceneState{};
    for (TTextureRef& t : BrickTextures) t.reset();
    Gpu.PictureQuad.reset();
    SceneTest::TearDown();
  }
  // The textures drawn with, in order.
  std::vector<const TTexture*> DrawnTextures() {
    std::vector<const TTexture*> textures;
    for (const TDrawRecord& d : Device().Draws()) textures.push_back(d.Texture);
    return textures;
  }
};

TEST_F(GameSceneTest, AdvancedUsesItsBackgroundFrameAndSparks) {
  GameState.Sparks = std::make_unique<TSpark>();
  GameState.Sparks->Life = 200;
  DrawGameScene();
  const auto& draws = Device().Draws();
  ASSERT_GE(draws.size(), 3U);
  EXPECT_EQ(draws[0].Texture, Scene.GameBackgrounds[2].get());
  EXPECT_EQ(draws.back().Texture, Scene.SparkTextures[2].get());
  // The frame: additive, without the lamp, from model slot 4's vertices.
  bool frameDrawn = false;
  for (const TDrawRecord& d : draws) {
    // Blending with a source factor of one marks the frame out from the other blended draws, so
    // the two checks below apply to the frame alone.
    if (d.State.IsOn(TRenderState::AlphaBlendEnable) &&
        d.State.Get(TRenderState::SrcBlend) == BlendOne) {
      frameDrawn = true;
      EXPECT_EQ(d.StartVertex, static_cast<std::uint32_t>(Models.ModelDescriptions[4].FirstVertex));
      EXPECT_EQ(d.State.EnabledLights().size(), 1U);
    }
  }
  EXPECT_TRUE(frameDrawn);
}

TEST_F(GameSceneTest, TheStatePicturesAndTheFiguresFollowTheGameState) {
  // The rows fix which banner wins when several flags are set: game over before paused, paused
  // before the abort question. Only game over hides the figures.
  struct Case {
    flag over, paused, abort;
    int banner;  // 0 none
    bool figures;
  };
  const Case cases[] = {
      {0, 0, 0, 0, true}, {1, 1, 1, 1, false}, {0, 1, 1, 2, true}, {0, 0, 1, 3, true}};
  for (const Case& c : cases) {
    GameState.GameOver = c.over;
    GameState.Paused = c.paused;
    GameState.AbortAsked = c.abort;
    Device().ClearRecord();
    DrawGameScene();
    const auto textures = DrawnTextures();
    int figureBricks = 0;
    // Bricks of the falling and the next figure are recognised by the texture of their kind. This
    // works only while no brick at rest is drawn with the same texture.
    for (const TTexture* t : textures) {
      if (t == BrickTextures[GameState.CurFigure->Kind()].get() ||
          t == BrickTextures[GameState.NextFigure->Kind()].get()) {
        ++figureBricks;
      }
    }
    EXPECT_EQ(figureBricks > 0, c.figures) << c.banner;
    const TTexture* last = textures.back();
    // Tests all three pictures in each case, so a banner of 0 means that none of them is the last
    // draw.
    for (int n = 1; n <= 3; ++n)
      EXPECT_EQ(last == Scene.StateTextures[n].get(), n == c.banner) << c.banner;
  }
}

TEST_F(GameSceneTest, TheLayerHoldsWhatStandsStillAndNothingThatMoves) {
  test::Fill({{1, 1}, {1, 2}, {2, 1}});
  GameState.FlipActive = 1;  // the brick of row 1, column 2 flips
  GameState.FlipRow = 1;
  GameState.FlipCol = 2;
  // Each brick gets a world matrix of its own, because the draws are looked up by matrix further
  // down. The flipping brick is tilted and the raised one stands half a cell too high, so neither
  // counts as standing still.
  Cell(1, 2).Brick->World = MatrixRotationX(0.3F) * MatrixTranslation(2, 1, 0);
  Cell(2, 1).Brick->World._42 += 0.5F;  // raised by a clear, sinking back
  DrawGameScene();
  // Whether each draw lies between the layer's two marks.
  std::vector<bool> inLayer;
  // The count is 0 before the layer, 1 inside it and 2 after it. Failed draw calls are skipped so
  // that entry i of inLayer matches entry i of Draws(), which the size check confirms.
  int marks = 0;
  for (const TDeviceCall& c : Device().Calls()) {
    if (c.Kind == TCallKind::BeginLayer || c.Kind == TCallKind::EndLayer) ++marks;
    if (c.Kind == TCallKind::DrawPrimitive && Succeeded(c.Result)) inLayer.push_back(marks == 1);
  }
  ASSERT_EQ(marks, 2);
  const auto& draws = Device().Draws();
  ASSERT_EQ(inLayer.size(), draws.size());
  const auto layered = [&](const TMatrix& world) {
    for (std::size_t i = 0; i < draws.size(); ++i) {
      // The first draw with exactly this matrix decides. A brick that is missing gives "not
      // drawn", so it cannot pass for one drawn after the layer.
      if (draws[i].State.World == world) return inLayer[i] ? "in the layer" : "after it";
    }
    return "not drawn";
  };
  EXPECT_TRUE(inLayer[0]) << "the background";
  EXPECT_STREQ(layered(Cell(1, 1).Brick->World), "in the layer");
  EXPECT_STREQ(layered(Cell(1, 2).Brick->World), "after it");
  EXPECT_STREQ(layered(Cell(2, 1).Brick->World), "after it");
  int figureBricks = 0;
  for (std::size_t i = 0; i < draws.size(); ++i) {
    if (draws[i].Texture == BrickTextures[GameState.CurFigure->Kind()].get() ||
        draws[i].Texture == BrickTextures[GameState.NextFigure->Kind()].get()) {
      ++figureBricks;
      EXPECT_FALSE(inLayer[i]) << "a figure's brick";
    }
  }
  // Two figures of four bricks each. Without this count the loop would also pass if no figure were
  // drawn at all.
  EXPECT_EQ(figureBricks, 8);
}

// The pause banner's hint names whatever key pauses, on a key cap as wide as its name.
TEST(PauseBanner, TheHintNamesTheKeyOnACapThatFitsIt) {
  // Uses the shipped pause picture and font, since the row numbers below are measured on that
  // artwork.
  const TPicture plate = LoadPicture(test::GameFile(kPauseBannerFile));
  const TPicture font = LoadPicture(test::GameFile(FontFile(1)));
  // How wide the cap is, measured on a row through it above its letters: its light grey pixels.
  const auto capWidth = [](const TPicture& p) {
    // Both ends start at -1, so a row without cap pixels gives a width of 0, as expected of the
    // bare plate.
    int first = -1, last = -1;
    for (int x = 0; x < p.Width; ++x) {
      const std::uint8_t* c = p.Pixel(x, 132);
      // Light grey means a first channel above 180 with the third less than 30 away from it; a
      // bright but strongly coloured pixel is not counted.
      if (c[0] > 180 && std::abs(c[0] - c[2]) < 30) {
        if (first < 0) first = x;
        last = x;
      }
    }
    return last - first;
  };
  const TPicture p = LetterPauseHint(plate, font, "P");
  const TPicture f = LetterPauseHint(plate, font, "F");
  const TPicture ctrl = LetterPauseHint(plate, font, "Right Ctrl");
  EXPECT_EQ(capWidth(plate), 0) << "the shipped picture leaves the hint to the game";
  EXPECT_GT(capWidth(p), 40);
  EXPECT_GT(capWidth(ctrl), capWidth(p) + 100);
  // The letters on the cap differ; above the hint, the pictures are the plate's.
  const auto rows = [](const TPicture& q, int from, int to) {
    // Copies the rows from `from` up to but not including `to`, at three bytes per pixel.
    return std::vector<std::uint8_t>(q.Rgb.begin() + from * q.Width * 3,
                                     q.Rgb.begin() + to * q.Width * 3);
  };
  // Rows 140 to 169 cross the letters, so P and F must differ there. Rows 0 to 119 lie above the
  // hint and must stay byte for byte as in the plate.
  EXPECT_NE(rows(p, 140, 170), rows(f, 140, 170));
  EXPECT_EQ(rows(p, 0, 120), rows(plate, 0, 120));
}

}  // namespace
}  // namespace vz
