// The generated content, read back from the build's data tree: the model list and meshes, the
// brick picture, the font bitmaps and the pictures under textures/. Pictures are decoded with
// SDL2_image, the library the game loads them with; file headers are checked byte by byte.
// Meshes are read with the content kit's small model reader (the game's own loader is not
// needed to check the geometry).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/GeneratorRuns.h"
#include "tools/kit/GlyphLayout.h"
#include "tools/kit/ModelFile.h"

namespace vz::content {
namespace {

const std::string kGameDir = VZ_GAME_DIR;

// ---- Reading files back ----

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + std::size_t(i));
  return v;
}

// What a picture file's header says.
struct THeader {
  std::string Format;  // "BMP", "TGA", "JPEG"
  int Width = 0, Height = 0, Bits = 0, AlphaBits = 0;
};

THeader ReadHeader(const std::string& path) {
  const std::vector<std::uint8_t> b = FileBytes(path);
  THeader h;
  if (b.size() >= 54 && b[0] == 'B' && b[1] == 'M') {
    h = {"BMP", int(Le(b, 18, 4)), int(std::int32_t(Le(b, 22, 4))), int(Le(b, 28, 2)), 0};
    EXPECT_EQ(Le(b, 30, 4), 0u) << path << " is compressed";
  } else if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
    h.Format = "JPEG";
  } else if (b.size() >= 18 && b[2] == 2) {
    h = {"TGA", int(Le(b, 12, 2)), int(Le(b, 14, 2)), b[16], b[17] & 0x0F};
  }
  return h;
}

// A decoded picture, 8-bit RGBA, row 0 at the top.
struct TPixels {
  int Width = 0, Height = 0;
  std::vector<std::array<std::uint8_t, 4>> Data;
  const std::array<std::uint8_t, 4>& At(int x, int y) const {
    return Data[std::size_t(y) * std::size_t(Width) + std::size_t(x)];
  }
};

TPixels Decode(const std::string& path) {
  TPixels p;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    ADD_FAILURE() << "SDL2_image cannot read " << path << ": " << IMG_GetError();
    return p;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  p.Width = rgba->w;
  p.Height = rgba->h;
  for (int y = 0; y < rgba->h; ++y)
    for (int x = 0; x < rgba->w; ++x) {
      const auto* q = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
      p.Data.push_back({q[0], q[1], q[2], q[3]});
    }
  SDL_FreeSurface(rgba);
  return p;
}

float Luminance(const std::array<std::uint8_t, 4>& c) {
  return (0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]) / 255.0f;
}

// The mean colour (0..1) of a region.
std::array<float, 3> MeanColour(const TPixels& p, int x0, int y0, int x1, int y1) {
  std::array<double, 3> sum{};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (std::size_t k = 0; k < 3; ++k) sum[k] += p.At(x, y)[k];
  const double n = double(x1 - x0) * double(y1 - y0) * 255;
  return {float(sum[0] / n), float(sum[1] / n), float(sum[2] / n)};
}

float Distance(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

bool IsWhiteKey(const std::array<std::uint8_t, 4>& c) {
  return c[0] == 255 && c[1] == 255 && c[2] == 255;
}

// Pixels next to the white key must be dark: the game keys white away and shows the rest as it
// is, so a light edge would be a pale fringe around the shape.
int LightPixelsBesideKey(const TPixels& p, int maxChannel) {
  int light = 0;
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) {
      const auto& c = p.At(x, y);
      if (IsWhiteKey(c)) continue;
      bool besideKey = false;
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < p.Width && ny < p.Height && IsWhiteKey(p.At(nx, ny)))
          besideKey = true;
      }
      if (besideKey && std::max({c[0], c[1], c[2]}) > maxChannel) ++light;
    }
  return light;
}

// ---- Models ----

// The model list: five lines, slots 0..4.
std::vector<std::string> ModelList() {
  std::ifstream list(kGameDir + "/data/models.dat");
  std::vector<std::string> lines;
  for (std::string line; std::getline(list, line);) lines.push_back(line);
  return lines;
}

TMesh Model(int slot) { return ReadModelFile(kGameDir + "/" + ModelList().at(std::size_t(slot))); }

struct TBox {
  TVec3 Lo{1e9f, 1e9f, 1e9f}, Hi{-1e9f, -1e9f, -1e9f};
  void Add(TVec3 p) {
    Lo = {std::min(Lo.x, p.x), std::min(Lo.y, p.y), std::min(Lo.z, p.z)};
    Hi = {std::max(Hi.x, p.x), std::max(Hi.y, p.y), std::max(Hi.z, p.z)};
  }
  TVec3 Centre() const { return (Lo + Hi) * 0.5f; }
  TVec3 Size() const { return Hi - Lo; }
};

TBox BoxOf(const TMesh& mesh) {
  TBox box;
  for (const TIndex3& t : mesh.Triangles)
    for (const int v : t) box.Add(mesh.Vertices[std::size_t(v)]);
  return box;
}

// Enclosed volume by the divergence theorem: positive when the triangles face outwards by the
// loader's rule, negative when the mesh is turned inside out (and then culled away).
float SignedVolume(const TMesh& mesh) {
  double volume = 0;
  for (std::size_t t = 0; t < mesh.Triangles.size(); ++t) {
    const TVec3 p0 = mesh.Vertices[std::size_t(mesh.Triangles[t][0])];
    const TVec3 p1 = mesh.Vertices[std::size_t(mesh.Triangles[t][1])];
    const TVec3 p2 = mesh.Vertices[std::size_t(mesh.Triangles[t][2])];
    const TVec3 n = Cross(p0 - p1, p1 - p2);  // outward by the loader's rule, twice the area
    volume += Dot(p0 + p1 + p2, n) / 18.0;
  }
  return float(volume);
}

TEST(ContentModels, ListNamesFiveModelFilesInTheDataTree) {
  const std::vector<std::string> lines = ModelList();
  ASSERT_EQ(lines.size(), 5u);
  for (const std::string& line : lines) {
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.find('\\'), std::string::npos) << line;
    EXPECT_TRUE(std::filesystem::is_regular_file(kGameDir + "/" + line)) << line;
  }
}

TEST(ContentModels, EveryModelIsWellFormedAndFacesOutwards) {
  for (int slot = 0; slot < 5; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const TMesh mesh = Model(slot);
    ASSERT_FALSE(mesh.Triangles.empty());
    for (std::size_t t = 0; t < mesh.Triangles.size(); ++t) {
      for (const int v : mesh.Triangles[t]) ASSERT_LT(std::size_t(v), mesh.Vertices.size());
      const TIndex3& c = mesh.Triangles[t];
      const float area =
          Length(Cross(mesh.Vertices[std::size_t(c[0])] - mesh.Vertices[std::size_t(c[1])],
                       mesh.Vertices[std::size_t(c[1])] - mesh.Vertices[std::size_t(c[2])]));
      EXPECT_GT(area, 1e-7f) << "degenerate triangle " << t;
    }
    EXPECT_GT(SignedVolume(mesh), 0) << "turned inside out";
  }
}

// Slots 0..2: the brick in three qualities.
TEST(ContentModels, BricksAreTexturedUnitCubesOfRisingDetail) {
  std::size_t previous = 0;
  for (int slot = 0; slot < 3; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const TMesh mesh = Model(slot);
    ASSERT_TRUE(mesh.Textured());
    ASSERT_GE(mesh.TriangleTex.size(), mesh.Triangles.size());
    for (const TIndex3& t : mesh.TriangleTex)
      for (const int k : t) {
        ASSERT_LT(std::size_t(k), mesh.TexCoords.size());
        const TVec2 uv = mesh.TexCoords[std::size_t(k)];
        EXPECT_TRUE(uv.u >= 0 && uv.u <= 1 && uv.v >= 0 && uv.v <= 1);
      }
    const TBox box = BoxOf(mesh);
    for (const float size : {box.Size().x, box.Size().y, box.Size().z}) EXPECT_NEAR(size, 1, 0.02f);
    EXPECT_LT(Length(box.Centre()), 0.005f);
    EXPECT_GT(mesh.Triangles.size(), previous);
    previous = mesh.Triangles.size();
    // Convex: every triangle faces away from the centre.
    for (std::size_t t = 0; t < mesh.Triangles.size(); ++t) {
      const TVec3 centre = (mesh.Vertices[std::size_t(mesh.Triangles[t][0])] +
                            mesh.Vertices[std::size_t(mesh.Triangles[t][1])] +
                            mesh.Vertices[std::size_t(mesh.Triangles[t][2])]) *
                           (1.0f / 3);
      EXPECT_GT(Dot(FaceNormal(mesh, int(t)), centre), 0) << "triangle " << t;
    }
  }
  EXPECT_EQ(Model(0).Triangles.size(), 12u);    // a plain cube
  EXPECT_GE(Model(2).Triangles.size(), 200u);   // a rounded bevel...
  EXPECT_LE(Model(2).Triangles.size(), 1000u);  // ...of a few hundred triangles
}

// A brick is closed: every edge, by position, is shared by exactly two triangles that run along it
// in opposite directions (no cracks where faces and bevels meet).
TEST(ContentModels, BricksAreClosed) {
  for (int slot = 0; slot < 3; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const TMesh mesh = Model(slot);
    auto key = [&](int v) {
      const TVec3 p = mesh.Vertices[std::size_t(v)];
      return std::array<long, 3>{std::lround(p.x * 1e4), std::lround(p.y * 1e4),
                                 std::lround(p.z * 1e4)};
    };
    std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> edges;
    for (const TIndex3& t : mesh.Triangles)
      for (int k = 0; k < 3; ++k)
        ++edges[{key(t[std::size_t(k)]), key(t[std::size_t((k + 1) % 3)])}];
    for (const auto& [edge, count] : edges) {
      EXPECT_EQ(count, 1) << "an edge is used twice in one direction";
      EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << "an open edge";
    }
  }
}

// The brick picture lies on all six faces, upright on the face the camera sees: u grows to the
// right and v upwards (the brick textures hold the picture's bottom row at v = 0).
TEST(ContentModels, BrickPictureCoversEveryFaceUprightOnTheFront) {
  const TVec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int slot = 0; slot < 3; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const TMesh mesh = Model(slot);
    for (const TVec3& axis : axes) {
      float uLo = 1, uHi = 0, vLo = 1, vHi = 0;
      for (std::size_t t = 0; t < mesh.Triangles.size(); ++t) {
        if (Dot(FaceNormal(mesh, int(t)), axis) < 0.7f) continue;
        for (const int k : mesh.TriangleTex[t]) {
          const TVec2 uv = mesh.TexCoords[std::size_t(k)];
          uLo = std::min(uLo, uv.u), uHi = std::max(uHi, uv.u);
          vLo = std::min(vLo, uv.v), vHi = std::max(vHi, uv.v);
        }
      }
      EXPECT_LT(uLo, 0.15f);
      EXPECT_GT(uHi, 0.85f);
      EXPECT_LT(vLo, 0.15f);
      EXPECT_GT(vHi, 0.85f);
    }
    for (std::size_t t = 0; t < mesh.Triangles.size(); ++t) {
      if (FaceNormal(mesh, int(t)).z > -0.99f) continue;  // the flat front face only
      const TIndex3& c = mesh.Triangles[t];
      const TIndex3& k = mesh.TriangleTex[t];
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
          const TVec3 pa = mesh.Vertices[std::size_t(c[std::size_t(a)])];
          const TVec3 pb = mesh.Vertices[std::size_t(c[std::size_t(b)])];
          const TVec2 ta = mesh.TexCoords[std::size_t(k[std::size_t(a)])];
          const TVec2 tb = mesh.TexCoords[std::size_t(k[std::size_t(b)])];
          if (pb.x > pa.x + 1e-4f) {
            EXPECT_GT(tb.u, ta.u);
          }
          if (pb.y > pa.y + 1e-4f) {
            EXPECT_GT(tb.v, ta.v);
          }
        }
    }
  }
}

// The scene places a frame at the glass centre (5.5, 10.5), scaled by 1.03 across and 0.98 up,
// and 0.3 towards the camera; the camera stands at (5.5, 10.5, -19). Positions here are
// relative to the glass centre.
TVec3 Placed(TVec3 p) { return {p.x * 1.03f, p.y * 0.98f, p.z - 0.3f}; }

// Whether point p, seen from the camera, lies in front of a brick of the full well (x -5..5,
// y -10..10, z -0.5..0.5) or inside one: then the frame would hide part of a brick.
bool HidesTheWell(TVec3 p) {
  const TVec3 eye{0, 0, -19};
  const TVec3 d = p - eye;
  const float lo[3] = {-5, -10, -0.5f}, hi[3] = {5, 10, 0.5f};
  const float o[3] = {eye.x, eye.y, eye.z}, dir[3] = {d.x, d.y, d.z};
  float enter = 0, leave = 1e9f;
  for (int a = 0; a < 3; ++a) {
    if (std::abs(dir[a]) < 1e-9f) {
      if (o[a] < lo[a] || o[a] > hi[a]) return false;
      continue;
    }
    float t0 = (lo[a] - o[a]) / dir[a], t1 = (hi[a] - o[a]) / dir[a];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  // The ray reaches the well; p (at t = 1) must lie beyond where it leaves it... or the ray must
  // miss it. p in front of the well or inside it hides a brick.
  return enter < leave && 1 < leave - 1e-5f;
}

TEST(ContentModels, FramesAreMaterialColouredAndFrameTheWellWithoutHidingIt) {
  for (int slot = 3; slot < 5; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const TMesh mesh = Model(slot);
    ASSERT_FALSE(mesh.Textured());
    ASSERT_GE(mesh.Materials.size(), 2u);
    ASSERT_EQ(mesh.TriangleMaterial.size(), mesh.Triangles.size());
    std::vector<int> used(mesh.Materials.size());
    for (const int m : mesh.TriangleMaterial) {
      ASSERT_LT(std::size_t(m), mesh.Materials.size());
      ++used[std::size_t(m)];
    }
    for (std::size_t m = 0; m < used.size(); ++m) {
      EXPECT_GT(used[m], 0) << "material " << m << " unused";
      const TColour c = mesh.Materials[m];
      // Drawn additively: bright enough to glow, within the colour range.
      EXPECT_GE(std::max({c.r, c.g, c.b}), 0.5f);
      for (const float v : {c.r, c.g, c.b}) EXPECT_TRUE(v >= 0 && v <= 1);
    }
    const TBox box = BoxOf(mesh);
    EXPECT_LT(std::abs(box.Centre().x), 0.02f);
    EXPECT_LT(std::abs(box.Centre().y), 0.02f);
    // As placed: just around the 10 x 20 well.
    const TVec3 lo = Placed(box.Lo), hi = Placed(box.Hi);
    EXPECT_TRUE(lo.x < -5 && lo.x > -6 && hi.x > 5 && hi.x < 6) << lo.x << " " << hi.x;
    EXPECT_TRUE(lo.y < -10 && lo.y > -11) << lo.y;
    EXPECT_GT(hi.y, 10);
    // Sample every triangle: no point of the frame stands in front of a brick.
    int hiding = 0;
    for (const TIndex3& t : mesh.Triangles)
      for (int i = 0; i <= 6; ++i)
        for (int j = 0; i + j <= 6; ++j) {
          const float a = float(i) / 6, b = float(j) / 6;
          const TVec3 p = mesh.Vertices[std::size_t(t[0])] * (1 - a - b) +
                          mesh.Vertices[std::size_t(t[1])] * a +
                          mesh.Vertices[std::size_t(t[2])] * b;
          if (HidesTheWell(Placed(p))) ++hiding;
        }
    EXPECT_EQ(hiding, 0);
  }
}

TEST(ContentModels, TheWellTestSeesAPointThatWouldHideABrick) {
  EXPECT_TRUE(HidesTheWell({4.9f, 0, -0.6f}));   // in front of the right column
  EXPECT_TRUE(HidesTheWell({0, 0, 0}));          // inside the well
  EXPECT_FALSE(HidesTheWell({5.3f, 0, -0.6f}));  // beside it
  EXPECT_FALSE(HidesTheWell({4.9f, 0, 0.6f}));   // behind it
}

// ---- Pictures ----

struct TPictureSpec {
  const char* File;
  const char* Format;
  int Bits;
  float Aspect;  // width : height as the game draws the picture (0: a font bitmap)
};

const TPictureSpec kPictures[] = {
    {"data/models/brick.bmp", "BMP", 24, 1},
    {"textures/background.jpg", "JPEG", 0, 36 / 26.25f},
    {"textures/bkgrgame.jpg", "JPEG", 0, 36 / 26.25f},
    {"textures/bkgrgame2.jpg", "JPEG", 0, 36 / 26.25f},
    {"textures/bkgrgame3.jpg", "JPEG", 0, 36 / 26.25f},
    {"textures/bkgrgame4.jpg", "JPEG", 0, 36 / 26.25f},
    {"textures/effect.tga", "TGA", 32, 1},
    {"textures/effect2.tga", "TGA", 32, 1},
    {"textures/effect3.tga", "TGA", 32, 1},
    {"textures/effect4.tga", "TGA", 32, 1},
    {"textures/gameover.bmp", "BMP", 24, 14 / 2.5925925f},
    {"textures/pause.bmp", "BMP", 24, 14 / 2.5925925f},
    {"textures/abortgame.bmp", "BMP", 24, 14 / 2.5925925f},
    {"textures/newgame.bmp", "BMP", 24, 5.4f},
    {"textures/options.bmp", "BMP", 24, 5.4f},
    {"textures/highscores.bmp", "BMP", 24, 5.4f},
    {"textures/help.bmp", "BMP", 24, 5.4f},
    {"textures/exit.bmp", "BMP", 24, 5.4f},
    {"textures/sound.bmp", "BMP", 24, 5.4f},
    {"textures/music.bmp", "BMP", 24, 5.4f},
    {"textures/rotation.bmp", "BMP", 24, 5.4f},
    {"textures/quality.bmp", "BMP", 24, 5.4f},
    {"textures/return.bmp", "BMP", 24, 5.4f},
    {"textures/plumix1.bmp", "BMP", 24, 5.4f},
    {"textures/plumix2.bmp", "BMP", 24, 5.4f},
    {"textures/plumix3.bmp", "BMP", 24, 5.4f},
    {"textures/plumix4.bmp", "BMP", 24, 5.4f},
    {"textures/return2.bmp", "BMP", 24, 5.4f},
    {"textures/cw.bmp", "BMP", 24, 5.4f / 2.6f},
    {"textures/ccw.bmp", "BMP", 24, 5.4f / 2.6f},
    {"textures/low.bmp", "BMP", 24, 5.4f / 2.6f},
    {"textures/medium.bmp", "BMP", 24, 5.4f / 2.6f},
    {"textures/high.bmp", "BMP", 24, 5.4f / 2.6f},
    {"textures/stripe.bmp", "BMP", 24, 6.4f / 1.3f},
    {"textures/name.bmp", "BMP", 24, 20 / 2.6f},
    {"data/fonts/font1.bmp", "BMP", 24, 0},
    {"data/fonts/font2.bmp", "BMP", 24, 0},
    {"data/fonts/font3.bmp", "BMP", 24, 0},
    {"data/fonts/font4.bmp", "BMP", 24, 0},
};

class ContentPictures : public testing::TestWithParam<TPictureSpec> {};

TEST_P(ContentPictures, HaveTheirFormatDepthAndShape) {
  const TPictureSpec& spec = GetParam();
  const std::string path = kGameDir + "/" + spec.File;
  const THeader header = ReadHeader(path);
  ASSERT_EQ(header.Format, spec.Format);
  EXPECT_EQ(header.Bits, spec.Bits);
  // Bitmaps bottom-up as the game's loaders expect them; Targas with 8 alpha bits.
  EXPECT_TRUE(header.Format != "BMP" || header.Height > 0);
  EXPECT_TRUE(header.Format != "TGA" || header.AlphaBits == 8);
  const TPixels pixels = Decode(path);
  ASSERT_GT(pixels.Width, 0);
  const float aspect = spec.Aspect > 0 ? spec.Aspect : float(kFontWidth) / float(kFontHeight);
  EXPECT_NEAR(float(pixels.Width) / float(pixels.Height) / aspect, 1, 0.02f);
}

std::string PictureName(const testing::TestParamInfo<TPictureSpec>& param) {
  return std::filesystem::path(param.param.File).stem().string();
}
INSTANTIATE_TEST_SUITE_P(All, ContentPictures, testing::ValuesIn(kPictures), PictureName);

// Light and neutral (it is tinted into seven colours and a grey), at most 2051 wide, lit from the
// top: its top bevel brighter than its bottom one.
TEST(ContentBrick, PictureIsLightNeutralAndLitFromTheTop) {
  const TPixels p = Decode(kGameDir + "/data/models/brick.bmp");
  ASSERT_GT(p.Width, 0);
  EXPECT_LE(p.Width, 2051);
  float sum = 0;
  int tinted = 0;
  for (const auto& c : p.Data) {
    sum += Luminance(c);
    if (std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 3) ++tinted;
  }
  EXPECT_GT(sum / float(p.Data.size()), 0.6f);
  EXPECT_EQ(tinted, 0);
  const int band = p.Height / 20;
  const float top = MeanColour(p, band, 0, p.Width - band, band)[1];
  const float bottom = MeanColour(p, band, p.Height - band, p.Width - band, p.Height)[1];
  EXPECT_GT(top, bottom + 0.2f);
}

// Relative luminance (linear light, 0..1) of an 8-bit colour whose channels are scaled by `tint`.
double RelativeLuminance(const std::array<float, 3>& colour, const std::array<float, 3>& tint) {
  const double weights[3] = {0.2126, 0.7152, 0.0722};
  double l = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const double v = std::round(double(colour[k]) * 255 * tint[k]) / 255;
    l += weights[k] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
  }
  return l;
}

double ContrastRatio(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The game tints the brick picture into seven pure channel colours and the grey of garbage.
const std::array<float, 3> kBrickTints[8] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                             {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {0.3f, 0.3f, 0.3f}};

// The picture carries the depth in every tint: the lit top bevel stands at least 2:1 against the
// shaded bottom one, and the face stands out from the glass column of every game background, at
// least 3:1, or, for the tints too dark to reach 3:1 even against black (pure blue, 2.4:1 at most,
// and the grey, 2.5:1), at least 85 % of the most they can reach.
TEST(ContentBrick, EveryTintShowsDepthAndStandsOutFromTheBackgrounds) {
  const TPixels brick = Decode(kGameDir + "/data/models/brick.bmp");
  ASSERT_GT(brick.Width, 0);
  const int w = brick.Width, h = brick.Height, band = h / 20;
  const auto face = MeanColour(brick, w / 4, h / 4, w * 3 / 4, h * 3 / 4);
  const auto top = MeanColour(brick, band * 2, 0, w - band * 2, band);
  const auto bottom = MeanColour(brick, band * 2, h - band, w - band * 2, h);
  for (const char* name : {"bkgrgame", "bkgrgame2", "bkgrgame3", "bkgrgame4"}) {
    const TPixels background = Decode(kGameDir + "/textures/" + name + ".jpg");
    ASSERT_GT(background.Width, 0);
    const auto glass = MeanColour(background, background.Width * 2 / 5, 0, background.Width * 3 / 5,
                                  background.Height);
    for (std::size_t t = 0; t < std::size(kBrickTints); ++t) {
      SCOPED_TRACE(std::string(name) + ", tint " + std::to_string(t + 1));
      const auto& tint = kBrickTints[t];
      const double reachable =
          ContrastRatio(RelativeLuminance({1, 1, 1}, tint), 0);  // the tint at full light on black
      EXPECT_GE(ContrastRatio(RelativeLuminance(face, tint), RelativeLuminance(glass, {1, 1, 1})),
                std::min(3.0, 0.85 * reachable));
      EXPECT_GE(ContrastRatio(RelativeLuminance(top, tint), RelativeLuminance(bottom, tint)), 2.0);
    }
  }
}

// Mean luminance and its spread over the columns x0..x1 (fractions of the width), in 0..255.
struct TBrightness {
  double Mean = 0, Spread = 0;
};
TBrightness BrightnessOf(const TPixels& p, const std::vector<std::pair<float, float>>& columns) {
  double sum = 0, squares = 0;
  std::size_t n = 0;
  for (const auto& [from, to] : columns)
    for (int y = 0; y < p.Height; ++y)
      for (int x = int(from * float(p.Width)); x < int(to * float(p.Width)); ++x) {
        const double l = 255.0 * Luminance(p.At(x, y));
        sum += l, squares += l * l, ++n;
      }
  const double mean = sum / double(n);
  return {mean, std::sqrt(std::max(0.0, squares / double(n) - mean * mean))};
}

// Beside the glass (the middle 40 % of the width) a background is bright enough to show its
// detail; behind the glass it is darker and calmer, so that bricks and text stand out. One mood
// per game type.
TEST(ContentBackgrounds, ShowTheirDetailBesideTheGlassAndStayCalmBehindIt) {
  std::vector<std::array<float, 3>> moods;
  for (const char* name : {"background", "bkgrgame", "bkgrgame2", "bkgrgame3", "bkgrgame4"}) {
    SCOPED_TRACE(name);
    const TPixels p = Decode(kGameDir + "/textures/" + name + ".jpg");
    ASSERT_GT(p.Width, 0);
    const TBrightness beside = BrightnessOf(p, {{0.0f, 0.3f}, {0.7f, 1.0f}});
    const TBrightness behind = BrightnessOf(p, {{0.4f, 0.6f}});
    EXPECT_GE(beside.Mean, 25.0);
    EXPECT_LE(beside.Mean, 45.0);
    EXPECT_LE(behind.Mean, beside.Mean * 0.6);
    EXPECT_LE(behind.Spread, beside.Spread * 0.6);
    moods.push_back(MeanColour(p, 0, 0, p.Width, p.Height));
  }
  for (std::size_t a = 1; a < moods.size(); ++a)
    for (std::size_t b = a + 1; b < moods.size(); ++b)
      EXPECT_GT(Distance(moods[a], moods[b]), 0.01f) << "game types " << a << " and " << b;
}

// A soft glow: opaque at the centre, transparent at the edges, one colour per game type.
TEST(ContentSparks, AreSoftGlowsInFourColours) {
  std::vector<std::array<float, 3>> colours;
  for (const char* name : {"effect", "effect2", "effect3", "effect4"}) {
    SCOPED_TRACE(name);
    const TPixels p = Decode(kGameDir + "/textures/" + name + ".tga");
    ASSERT_GT(p.Width, 0);
    EXPECT_GT(p.At(p.Width / 2, p.Height / 2)[3], 230);
    for (int i = 0; i < p.Width; ++i) {
      EXPECT_EQ(p.At(i, 0)[3], 0);
      EXPECT_EQ(p.At(0, i)[3], 0);
    }
    // The hue a little way out from the white core.
    const auto& c = p.At(p.Width / 2 + p.Width / 5, p.Height / 2);
    EXPECT_GT(c[3], 0);
    colours.push_back({c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f});
  }
  for (std::size_t a = 0; a < colours.size(); ++a)
    for (std::size_t b = a + 1; b < colours.size(); ++b)
      EXPECT_GT(Distance(colours[a], colours[b]), 0.3f);
}

// Pictures shown with the white colour key: keyed somewhere, and dark next to the key.
TEST(ContentKeyedPictures, HaveAKeyAndNoPaleFringe) {
  for (const char* name : {"stripe", "name"}) {
    SCOPED_TRACE(name);
    const TPixels p = Decode(kGameDir + "/textures/" + name + ".bmp");
    ASSERT_GT(p.Width, 0);
    // The title may be all black around its lettering: black adds nothing either.
    const bool keyed = std::any_of(p.Data.begin(), p.Data.end(), IsWhiteKey);
    EXPECT_TRUE(keyed || std::string(name) == "name");
    EXPECT_EQ(LightPixelsBesideKey(p, 110), 0);
  }
}

// The option values are drawn without blending, where a keyed pixel shows black: their plates
// fill the picture to its corners.
TEST(ContentKeyedPictures, ValuesFillTheirPicturesToTheCorners) {
  for (const char* name : {"cw", "ccw", "low", "medium", "high"}) {
    SCOPED_TRACE(name);
    const TPixels p = Decode(kGameDir + "/textures/" + name + ".bmp");
    ASSERT_GT(p.Width, 0);
    EXPECT_EQ(std::count_if(p.Data.begin(), p.Data.end(), IsWhiteKey), 0);
  }
}

// The title is added onto the menu: black around it (adding nothing), light lettering.
TEST(ContentKeyedPictures, TitleIsLightLetteringOnBlack) {
  const TPixels p = Decode(kGameDir + "/textures/name.bmp");
  ASSERT_GT(p.Width, 0);
  for (int x = 0; x < p.Width; ++x)
    for (const int y : {0, p.Height - 1}) {
      const auto& c = p.At(x, y);
      EXPECT_TRUE(std::max({c[0], c[1], c[2]}) < 8 || IsWhiteKey(c)) << x << "," << y;
    }
  float brightest = 0;
  for (const auto& c : p.Data)
    if (!IsWhiteKey(c)) brightest = std::max(brightest, Luminance(c));
  EXPECT_GT(brightest, 0.8f);
}

// The slider brick stops at volume v (0..9) at dx 3.67 + 0.758 v on an unselected row, whose
// stripe spans dx 7 ± 8.076923 / 2, and at 3.27 + 0.83 v on the selected row (stripe 7 ± 11.55 /
// 2.6). The stripe's ten marks stand under those stops, below its middle.
TEST(ContentKeyedPictures, StripeMarksSitUnderTheSliderStops) {
  const TPixels p = Decode(kGameDir + "/textures/stripe.bmp");
  ASSERT_GT(p.Width, 0);
  // The row where only the marks reach: scan the lower quarter for a row of exactly ten runs.
  std::vector<float> centres;
  for (int y = p.Height * 3 / 4; y < p.Height && centres.size() != 10; ++y) {
    centres.clear();
    int start = -1;
    for (int x = 0; x <= p.Width; ++x) {
      const bool ink = x < p.Width && !IsWhiteKey(p.At(x, y));
      if (ink && start < 0) start = x;
      if (!ink && start >= 0) {
        centres.push_back(float(start + x) / 2 / float(p.Width));
        start = -1;
      }
    }
  }
  ASSERT_EQ(centres.size(), 10u);
  for (int v = 0; v < 10; ++v) {
    const float unselected = (3.67f + 0.758f * float(v) - (7 - 8.076923f / 2)) / 8.076923f;
    const float selected = (3.27f + 0.83f * float(v) - (7 - 11.55f / 2.6f)) / (11.55f / 1.3f);
    EXPECT_NEAR(centres[std::size_t(v)], unselected, 0.015f) << "volume " << v;
    EXPECT_NEAR(centres[std::size_t(v)], selected, 0.015f) << "volume " << v;
  }
}

// ---- Fonts ----

bool IsBackground(const std::array<std::uint8_t, 4>& c) {
  return c[0] >= kBackgroundFloor && c[1] >= kBackgroundFloor && c[2] >= kBackgroundFloor;
}

TPixels Font(int n) { return Decode(kGameDir + "/data/fonts/font" + std::to_string(n) + ".bmp"); }

// The ink columns and rows of cell g.
struct TInk {
  int Left = 1 << 30, Right = -1, Top = 1 << 30, Bottom = -1;
  bool Empty() const { return Right < 0; }
};

TInk CellInk(const TPixels& p, int g) {
  TInk ink;
  for (int x = kGlyphColumns[std::size_t(g)]; x < kGlyphColumns[std::size_t(g) + 1]; ++x)
    for (int y = 0; y < p.Height; ++y)
      if (!IsBackground(p.At(x, y))) {
        ink.Left = std::min(ink.Left, x), ink.Right = std::max(ink.Right, x);
        ink.Top = std::min(ink.Top, y), ink.Bottom = std::max(ink.Bottom, y);
      }
  return ink;
}

TEST(ContentFonts, LayoutIsTheGamesGlyphTable) {
  EXPECT_EQ(kGlyphColumns.front(), 4);
  EXPECT_EQ(kGlyphColumns.back(), 1613);
  EXPECT_EQ(kGlyphColumns[std::size_t(GlyphOf('M')) + 1] - kGlyphColumns[std::size_t(GlyphOf('M'))],
            45);
  EXPECT_EQ(kGlyphColumns[std::size_t(GlyphOf('|')) + 1] - kGlyphColumns[std::size_t(GlyphOf('|'))],
            8);
  EXPECT_EQ(GlyphOf('a'), GlyphOf('A'));
  EXPECT_EQ(GlyphOf('.'), 51);
  EXPECT_EQ(GlyphOf('#'), -1);
}

class ContentFonts : public testing::TestWithParam<int> {};

TEST_P(ContentFonts, HoldEveryGlyphInsideItsCellWithAMargin) {
  const TPixels p = Font(GetParam());
  ASSERT_EQ(p.Width, kFontWidth);
  ASSERT_EQ(p.Height, kFontHeight);
  for (int x = 0; x < kFontWidth; ++x) {
    if (x >= kGlyphColumns.front() && x < kGlyphColumns.back()) continue;
    for (int y = 0; y < kFontHeight; ++y) ASSERT_TRUE(IsBackground(p.At(x, y))) << x << "," << y;
  }
  for (int g = 0; g < kGlyphCount; ++g) {
    SCOPED_TRACE(std::string("glyph ") + kGlyphChars[g]);
    const int first = kGlyphColumns[std::size_t(g)], last = kGlyphColumns[std::size_t(g) + 1] - 1;
    const TInk ink = CellInk(p, g);
    ASSERT_FALSE(ink.Empty());
    // Never touching the cell's edge columns, or the top and bottom rows.
    EXPECT_GT(ink.Left, first);
    EXPECT_LT(ink.Right, last);
    EXPECT_GT(ink.Top, 0);
    EXPECT_LT(ink.Bottom, kFontHeight - 1);
  }
}

// Letters and digits fill their cells (so text set with the cell widths looks evenly spaced);
// the narrow I and the zero, kept apart from O, may leave more room.
TEST_P(ContentFonts, LettersFillTheirCells) {
  const TPixels p = Font(GetParam());
  for (const char c : std::string("123456789ABCDEFGHJKLMNOPQRSTUVWXYZ")) {
    const int g = GlyphOf(c);
    const TInk ink = CellInk(p, g);
    const int left = ink.Left - kGlyphColumns[std::size_t(g)];
    const int right = kGlyphColumns[std::size_t(g) + 1] - 1 - ink.Right;
    EXPECT_LE(left, 3) << c;
    EXPECT_LE(right, 3) << c;
  }
}

// Upright, on one baseline, with one capital height.
TEST_P(ContentFonts, GlyphsStandUprightOnOneBaseline) {
  const TPixels p = Font(GetParam());
  const TInk h = CellInk(p, GlyphOf('H'));
  for (const char c : std::string("EFHIKLMNTXZ1247")) {
    const TInk ink = CellInk(p, GlyphOf(c));
    EXPECT_NEAR(ink.Bottom, h.Bottom, 1) << c;
    EXPECT_NEAR(ink.Top, h.Top, 1) << c;
  }
  const int middle = (h.Top + h.Bottom) / 2;
  EXPECT_GT(CellInk(p, GlyphOf(',')).Top, middle);       // low
  EXPECT_GT(CellInk(p, GlyphOf(',')).Bottom, h.Bottom);  // and below the line
  EXPECT_LT(CellInk(p, GlyphOf('\'')).Bottom, middle);   // high
  // The Q stands apart from the O by its tail: ink in the lower right corner of its cell, over
  // the bowl's curve, where the O has only background. (The tail need not hang below the line.)
  const auto cornerInk = [&](char c) {
    const TInk ink = CellInk(p, GlyphOf(c));
    const int w = ink.Right - ink.Left + 1, hgt = ink.Bottom - ink.Top + 1;
    int n = 0;
    for (int y = ink.Bottom - hgt / 6; y <= ink.Bottom; ++y)
      for (int x = ink.Right - w / 6; x <= ink.Right; ++x) n += IsBackground(p.At(x, y)) ? 0 : 1;
    return n;
  };
  EXPECT_GT(cornerInk('Q'), 2 * cornerInk('O'));
}

// Ink is never as light as the background (it would turn into holes), and the ink's edge next to
// the background is dark, so no pale fringe shows on a dark screen.
TEST_P(ContentFonts, InkHasNoHolesAndADarkEdge) {
  const TPixels p = Font(GetParam());
  int holes = 0, lightEdges = 0;
  for (int y = 1; y + 1 < p.Height; ++y)
    for (int x = 1; x + 1 < p.Width; ++x) {
      const bool background = IsBackground(p.At(x, y));
      int inkAround = 0;
      bool besideBackground = false;
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const bool bg = IsBackground(p.At(x + dx, y + dy));
        inkAround += bg ? 0 : 1;
        besideBackground = besideBackground || bg;
      }
      if (background && inkAround == 4) ++holes;
      const auto& c = p.At(x, y);
      if (!background && besideBackground && std::max({c[0], c[1], c[2]}) > 110) ++lightEdges;
    }
  EXPECT_EQ(holes, 0);
  EXPECT_EQ(lightEdges, 0);
}

INSTANTIATE_TEST_SUITE_P(Font, ContentFonts, testing::Values(1, 2, 3, 4));

TEST(ContentFontFaces, AreFourDistinctColours) {
  std::vector<std::array<float, 3>> inks;
  for (int f = 1; f <= 4; ++f) {
    const TPixels p = Font(f);
    std::array<double, 3> sum{};
    int n = 0;
    for (const auto& c : p.Data) {
      // The bright fill, not the dark outline.
      if (IsBackground(c) || Luminance(c) < 0.4f) continue;
      for (std::size_t k = 0; k < 3; ++k) sum[k] += c[k] / 255.0;
      ++n;
    }
    ASSERT_GT(n, 0);
    inks.push_back({float(sum[0] / n), float(sum[1] / n), float(sum[2] / n)});
  }
  for (std::size_t a = 0; a < 4; ++a)
    for (std::size_t b = a + 1; b < 4; ++b)
      EXPECT_GT(Distance(inks[a], inks[b]), 0.15f) << "fonts " << a + 1 << " and " << b + 1;
}

// ---- Determinism ----

// Runs every content generator twice into fresh folders: both runs give the same files.
TEST(ContentGenerators, AreDeterministic) {
  const auto [first, second] = test::RunGeneratorsTwice(
      {VZ_GEN_MODELS, VZ_GEN_FONTS, VZ_GEN_TEXTURES, VZ_GEN_LABELS}, "vz-content");
  EXPECT_GE(first.size(), 40u);
  EXPECT_TRUE(first == second);
}

}  // namespace
}  // namespace vz::content
