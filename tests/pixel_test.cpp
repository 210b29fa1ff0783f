// The OpenGL device against colours worked out by hand: each test draws a few quads headless
// (SDL's offscreen driver, Mesa's software renderer), presents, and probes pixels at the places
// the matrices put them. Also the picture loader, whose textures these tests draw.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Errors.h"
#include "platform/GlContext.h"
#include "platform/GlDevice.h"
#include "platform/Picture.h"
#include "platform/RecordingDevice.h"
#include "platform/TextureLoader.h"
#include "platform/gl/GlProgram.h"

namespace vz {
namespace {

constexpr int kWidth = 160, kHeight = 120;
constexpr int kCentreX = kWidth / 2, kCentreY = kHeight / 2;

// A 0x152 vertex.
struct TTexVertex {
  float x, y, z;
  float nx, ny, nz;
  TColor color;
  float u, v;
};
// A 0x12 vertex.
struct TPlainVertex {
  float x, y, z;
  float nx, ny, nz;
};
// A 0x42 vertex.
struct TColoredVertex {
  float x, y, z;
  TColor color;
};

using TQuad = std::array<TTexVertex, 4>;

// The rectangle (x0, y0)-(x1, y1) at depth z in the order of the game's quads: top-left,
// top-right, bottom-left, bottom-right, with u, v running from (0, 0) at the top left. Drawn as
// a strip its triangles run clockwise on screen.
TQuad Quad(float x0, float y0, float x1, float y1, float z, TColor color,
           TVector3 normal = {0, 0, -1}) {
  const auto corner = [&](float x, float y, float u, float v) {
    return TTexVertex{x, y, z, normal.x, normal.y, normal.z, color, u, v};
  };
  return {corner(x0, y1, 0, 0), corner(x1, y1, 1, 0), corner(x0, y0, 0, 1), corner(x1, y0, 1, 1)};
}

// The quad of the middle of the screen under identity matrices.
TQuad MiddleQuad(TColor color, float z = 0.5F) { return Quad(-0.5F, -0.5F, 0.5F, 0.5F, z, color); }

template <typename TTarget, std::size_t N>
std::array<TTarget, N> Convert(const TQuad& quad) {
  std::array<TTarget, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const TTexVertex& v = quad[i];
    if constexpr (std::is_same_v<TTarget, TPlainVertex>) {
      out[i] = {v.x, v.y, v.z, v.nx, v.ny, v.nz};
    } else {
      out[i] = {v.x, v.y, v.z, v.color};
    }
  }
  return out;
}

testing::AssertionResult ColorNear(TColor actual, TColor expected, int tolerance = 2) {
  const auto channel = [](TColor c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  for (int shift : {0, 8, 16, 24}) {
    if (std::abs(channel(actual, shift) - channel(expected, shift)) > tolerance) {
      char text[80];
      std::snprintf(text, sizeof text, "pixel 0x%08x, expected 0x%08x", actual, expected);
      return testing::AssertionFailure() << text;
    }
  }
  return testing::AssertionSuccess();
}

class PixelTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    gl_ = THeadlessGl::Open(kWidth, kHeight, &error);
    ASSERT_TRUE(gl_) << error;
    device_ = TGlDevice::Create(gl_->Context(), kWidth, kHeight, &error);
    ASSERT_TRUE(device_) << error;
    device_->Clear(ColorArgb(255, 0, 0, 0), 1);
  }

  // Draws `vertices` of format `fvf` from a buffer of their own.
  template <typename TVertex, std::size_t N>
  void Draw(std::uint32_t fvf, const std::array<TVertex, N>& vertices,
            TPrimitiveType type = PtTriangleStrip) {
    TVertexBufferRef buffer;
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof vertices, fvf, &buffer), kResultOk);
    std::uint8_t* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data), kResultOk);
    std::memcpy(data, vertices.data(), sizeof vertices);
    buffer->Unlock();
    device_->SetStreamSource(0, buffer, sizeof(TVertex));
    device_->SetVertexShader(fvf);
    const auto count = static_cast<std::uint32_t>(type == PtTriangleStrip ? N - 2 : N / 3);
    ASSERT_EQ(device_->DrawPrimitive(type, 0, count), kResultOk);
  }
  void Draw(const TQuad& quad) { Draw(kFvfTextured, quad); }

  // Presents the frame and reads it back.
  TImage Show() {
    EXPECT_EQ(device_->Present(), kResultOk);
    TImage image = device_->ReadPresentedFrame();
    EXPECT_EQ(image.Width, kWidth);
    EXPECT_EQ(image.Height, kHeight);
    return image;
  }
  TColor ShownCentre() { return Show().Pixel(kCentreX, kCentreY); }

  // A texture of the given TColors, row 0 first, in `format`.
  TTextureRef MakeTexture(int width, int height, const std::vector<TColor>& colors,
                          TFormat format = FormatA8R8G8B8) {
    TTextureRef texture;
    EXPECT_EQ(device_->CreateTexture(width, height, format, &texture), kResultOk);
    TLockedRect rect;
    EXPECT_EQ(texture->LockRect(&rect), kResultOk);
    const int size = TexelSize(format);
    for (int i = 0; i < width * height; ++i) {
      const std::uint32_t texel = EncodeTexel(format, colors[static_cast<std::size_t>(i)]);
      std::memcpy(rect.Bits + (i / width) * rect.Pitch + (i % width) * size, &texel,
                  static_cast<std::size_t>(size));
    }
    texture->UnlockRect();
    return texture;
  }

  void LightingOff() { device_->SetRenderState(TRenderState::Lighting, 0); }

  std::unique_ptr<THeadlessGl> gl_;
  std::unique_ptr<TGlDevice> device_;
};

// A texture written a band of rows at a time holds every band once the last is in, and reads
// back whole; rows that are not whole, or not inside it, are refused.
TEST_F(PixelTest, RowsWrittenInBandsMakeTheWholeTexture) {
  constexpr int w = 7, h = 9;
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(w * h * 4));
  for (std::size_t i = 0; i < texels.size(); ++i)
    texels[i] = static_cast<std::uint8_t>(i * 37 + 11);
  TTextureRef texture;
  ASSERT_EQ(device_->CreateTexture(w, h, FormatA8R8G8B8, &texture), kResultOk);
  const std::span<const std::uint8_t> all(texels);
  const std::size_t row = w * 4;
  EXPECT_EQ(texture->WriteRows(0, all.subspan(0, 4 * row)), kResultOk);
  EXPECT_EQ(texture->WriteRows(4, all.subspan(4 * row, 3 * row)), kResultOk);
  EXPECT_EQ(texture->WriteRows(7, all.subspan(7 * row)), kResultOk);
  EXPECT_TRUE(texture->Bytes().empty()) << "held in main memory beside the driver's copy";
  EXPECT_EQ(texture->WriteRows(8, all.subspan(0, 2 * row)), kResultInvalidCall);  // past the end
  EXPECT_EQ(texture->WriteRows(0, all.subspan(0, row + 1)), kResultInvalidCall);  // not whole

  TLockedRect rect;
  ASSERT_EQ(texture->LockRect(&rect), kResultOk);
  EXPECT_EQ(texture->WriteRows(0, all.subspan(0, row)), kResultInvalidCall);  // locked
  EXPECT_TRUE(std::equal(texels.begin(), texels.end(), rect.Bits));
  texture->UnlockRect();
}

// ---- Lighting -----------------------------------------------------------------------------------

TEST_F(PixelTest, ANewDeviceLightsWhatItDraws) {
  // Lighting is on and nothing lights the quad: black, not its vertex colour, over the blue.
  device_->Clear(ColorArgb(255, 0, 0, 255), 1);
  Draw(kFvfColored, Convert<TColoredVertex, 4>(MiddleQuad(ColorArgb(255, 255, 0, 0))));
  const TImage shown = Show();
  EXPECT_TRUE(ColorNear(shown.Pixel(kCentreX, kCentreY), ColorArgb(255, 0, 0, 0)));
  EXPECT_TRUE(ColorNear(shown.Pixel(5, 5), ColorArgb(255, 0, 0, 255)));
}

TEST_F(PixelTest, WithLightingOffVerticesShowTheirColourOrWhite) {
  LightingOff();
  const TColor color = ColorArgb(255, 10, 200, 30);
  struct Case {
    std::uint32_t fvf;
    TColor expected;
  } const cases[] = {
      {kFvfColored, color}, {kFvfPlain, ColorArgb(255, 255, 255, 255)}, {kFvfTextured, color}};
  for (const Case& c : cases) {
    device_->Clear(ColorArgb(255, 0, 0, 0), 1);
    const TQuad quad = MiddleQuad(color);
    if (c.fvf == kFvfColored) Draw(c.fvf, Convert<TColoredVertex, 4>(quad));
    if (c.fvf == kFvfPlain) Draw(c.fvf, Convert<TPlainVertex, 4>(quad));
    if (c.fvf == kFvfTextured) Draw(quad);
    EXPECT_TRUE(ColorNear(ShownCentre(), c.expected)) << std::hex << c.fvf;
  }
}

// Emissive (0.1, 0, 0) + material ambient 0.5 x (global 0x40 + light ambient 0.2) + vertex
// colour (200, 100, 50) x light diffuse 0.5 x N.L, with the light coming in at 60 degrees to the
// normal (N.L = 0.5).
TEST_F(PixelTest, DirectionalLightAddsEmissiveAmbientAndDiffuse) {
  TMaterial material;
  material.Ambient = {0.5F, 0.5F, 0.5F, 1};
  material.Emissive = {0.1F, 0, 0, 0};
  material.Diffuse = {0.2F, 0.4F, 0.6F, 1};
  device_->SetMaterial(material);
  device_->SetRenderState(TRenderState::Ambient, 0x00404040);
  TLight light;
  light.Type = LightDirectional;
  light.Diffuse = {0.5F, 0.5F, 0.5F, 0};
  light.Ambient = {0.2F, 0.2F, 0.2F, 0};
  light.Direction = {0, 0.8660254F, 0.5F};
  device_->SetLight(1, light);

  struct Case {
    const char* name;
    bool enabled;
    float normalZ;
    std::uint32_t fvf;
    TColor expected;
  } const cases[] = {
      {"facing the light", true, -1, kFvfTextured, ColorArgb(255, 133, 82, 70)},
      {"light off", false, -1, kFvfTextured, ColorArgb(255, 57, 32, 32)},
      {"turned away", true, 1, kFvfTextured, ColorArgb(255, 83, 57, 57)},
      {"no vertex colour: material diffuse", true, -1, kFvfPlain, ColorArgb(255, 96, 83, 96)},
  };
  const TColor vertexColor = ColorArgb(255, 200, 100, 50);
  for (const Case& c : cases) {
    device_->LightEnable(1, c.enabled);
    device_->Clear(0, 1);
    const TQuad quad = Quad(-0.5F, -0.5F, 0.5F, 0.5F, 0.5F, vertexColor, {0, 0, c.normalZ});
    if (c.fvf == kFvfPlain) {
      Draw(c.fvf, Convert<TPlainVertex, 4>(quad));
    } else {
      Draw(quad);
    }
    EXPECT_TRUE(ColorNear(ShownCentre(), c.expected)) << c.name;
  }
}

// The light stands on the axis of the quad, so all four corners are sqrt(4.5) away and light
// alike: N.L = 2 / sqrt(4.5). Diffuse 1 and ambient 0.25, white vertices and material ambient.
TEST_F(PixelTest, PointLightFadesWithDistanceAndStopsAtItsRange) {
  TMaterial material;
  material.Ambient = {1, 1, 1, 1};
  device_->SetMaterial(material);
  struct Case {
    const char* name;
    float a0, a1, a2, range;
    float viewShift;  // the scene moved along z, and the camera with it
    std::uint32_t expected;
  } const cases[] = {
      {"1 / (1 + d / 2)", 1, 0.5F, 0, 10, 0, 148},
      {"1 / d^2", 0, 0, 1, 10, 0, 68},
      {"seen through a view", 1, 0.5F, 0, 10, 3, 148},
      {"just beyond its range: not even ambient", 1, 0.5F, 0, 2.1F, 0, 0},
      {"just within its range", 1, 0.5F, 0, 2.2F, 0, 148},
  };
  for (const Case& c : cases) {
    TLight light;
    light.Type = LightPoint;
    light.Diffuse = {1, 1, 1, 0};
    light.Ambient = {0.25F, 0.25F, 0.25F, 0};
    light.Position = {0, 0, -1.5F - c.viewShift};
    light.Range = c.range;
    light.Attenuation0 = c.a0;
    light.Attenuation1 = c.a1;
    light.Attenuation2 = c.a2;
    device_->SetLight(4, light);
    device_->LightEnable(4, true);
    device_->SetTransform(TTransformState::View, MatrixTranslation(0, 0, c.viewShift));
    device_->Clear(0, 1);
    Draw(MiddleQuad(ColorArgb(255, 255, 255, 255), 0.5F - c.viewShift));
    const std::uint32_t e = c.expected;
    EXPECT_TRUE(ColorNear(ShownCentre(), ColorArgb(255, e, e, e))) << c.name;
  }
}

// A small quad straight ahead, lit head-on, so that the half vector is the normal at every
// corner (to 1e-4) and the highlight is full: material specular 0.4 x light specular (1, 0.5, 0)
// is added to texture (128) x diffuse (0.5) after the stage, not modulated by the texture.
TEST_F(PixelTest, SpecularIsAddedAfterTheTextureStage) {
  device_->SetTransform(TTransformState::Projection, MatrixScaling(50, 50, 1));
  TMaterial material;
  material.Specular = {0.4F, 0.4F, 0.4F, 1};
  material.Power = 10;
  device_->SetMaterial(material);
  TLight light;
  light.Diffuse = {0.5F, 0.5F, 0.5F, 0};
  light.Specular = {1, 0.5F, 0, 0};
  light.Direction = {0, 0, 1};
  device_->SetLight(0, light);
  device_->LightEnable(0, true);
  const TColor grey = ColorArgb(255, 128, 128, 128);
  device_->SetTexture(0, MakeTexture(2, 2, {grey, grey, grey, grey}));

  for (const bool on : {true, false}) {
    device_->SetRenderState(TRenderState::SpecularEnable, on);
    device_->Clear(0, 1);
    Draw(Quad(-0.01F, -0.01F, 0.01F, 0.01F, 0.5F, ColorArgb(255, 255, 255, 255)));
    const TColor expected = on ? ColorArgb(255, 166, 115, 64) : ColorArgb(255, 64, 64, 64);
    EXPECT_TRUE(ColorNear(ShownCentre(), expected)) << "specular " << on;
  }
}

// A quad drawn at half size and scaled up by the world: its normals shrink to half with it
// unless they are renormalised.
TEST_F(PixelTest, NormalisationUndoesTheWorldScaleOnNormals) {
  TMaterial material;
  device_->SetMaterial(material);
  TLight light;
  light.Diffuse = {1, 1, 1, 0};
  light.Direction = {0, 0, 1};
  device_->SetLight(0, light);
  device_->LightEnable(0, true);
  device_->SetTransform(TTransformState::World, MatrixScaling(2));
  for (const auto& [normalize, expected] : {std::pair{false, 128U}, std::pair{true, 255U}}) {
    device_->SetRenderState(TRenderState::NormalizeNormals, normalize);
    device_->Clear(0, 1);
    Draw(Quad(-0.25F, -0.25F, 0.25F, 0.25F, 0.25F, ColorArgb(255, 255, 255, 255)));
    EXPECT_TRUE(ColorNear(ShownCentre(), ColorArgb(255, expected, expected, expected)))
        << "normalise " << normalize;
  }
}

// ---- Texture stage ------------------------------------------------------------------------------

// Texture (alpha 128; 255, 128, 0) and vertex colour (alpha 128; 128, 255, 64), unlit, unblended,
// so the frame keeps the stage's alpha too.
TEST_F(PixelTest, StageOperationsModulateOrSelect) {
  LightingOff();
  const TColor texel = ColorArgb(128, 255, 128, 0);
  const TColor diffuse = ColorArgb(128, 128, 255, 64);
  const TTextureRef texture = MakeTexture(2, 2, {texel, texel, texel, texel});
  struct Case {
    const char* name;
    bool textured;
    std::uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1;
    TColor expected;
  } const cases[] = {
      {"as a new device", true, TopModulate, TaTexture, TaCurrent, TopSelectArg1, TaTexture,
       ColorArgb(128, 128, 128, 0)},
      {"texture colour alone", true, TopSelectArg1, TaTexture, TaCurrent, TopSelectArg1, TaTexture,
       ColorArgb(128, 255, 128, 0)},
      {"diffuse colour alone", true, TopSelectArg1, TaDiffuse, TaCurrent, TopSelectArg1, TaTexture,
       ColorArgb(128, 128, 255, 64)},
      {"second argument", true, TopSelectArg2, TaTexture, TaCurrent, TopSelectArg1, TaTexture,
       ColorArgb(128, 128, 255, 64)},
      {"alpha modulated", true, TopModulate, TaTexture, TaCurrent, TopModulate, TaTexture,
       ColorArgb(64, 128, 128, 0)},
      {"diffuse alpha", true, TopModulate, TaTexture, TaCurrent, TopSelectArg1, TaDiffuse,
       ColorArgb(128, 128, 128, 0)},
      {"stage off", true, TopDisable, TaTexture, TaCurrent, TopSelectArg1, TaTexture, diffuse},
      // Without a texture a stage that starts from the texture is not processed...
      {"no texture", false, TopModulate, TaTexture, TaCurrent, TopSelectArg1, TaTexture, diffuse},
      // ...while any other stage reads the missing texture as opaque white.
      {"no texture, second argument", false, TopSelectArg2, TaTexture, TaCurrent, TopSelectArg1,
       TaTexture, ColorArgb(255, 128, 255, 64)},
      {"no texture, diffuse first", false, TopModulate, TaDiffuse, TaTexture, TopSelectArg1,
       TaTexture, ColorArgb(255, 128, 255, 64)},
  };
  for (const Case& c : cases) {
    device_->SetTexture(0, c.textured ? texture : nullptr);
    device_->SetTextureStageState(0, TTextureStageState::ColorOp, c.colorOp);
    device_->SetTextureStageState(0, TTextureStageState::ColorArg1, c.colorArg1);
    device_->SetTextureStageState(0, TTextureStageState::ColorArg2, c.colorArg2);
    device_->SetTextureStageState(0, TTextureStageState::AlphaOp, c.alphaOp);
    device_->SetTextureStageState(0, TTextureStageState::AlphaArg1, c.alphaArg1);
    device_->SetTextureStageState(0, TTextureStageState::AlphaArg2, TaCurrent);
    device_->Clear(0, 1);
    Draw(MiddleQuad(diffuse));
    EXPECT_TRUE(ColorNear(ShownCentre(), c.expected)) << c.name;
  }
}

// A 2 x 2 texture over the whole screen with v = 0 at the top: row 0 is the top row, column 0
// the left column.
TEST_F(PixelTest, TexelRowZeroIsTheTopOfAQuadWithVZeroAtTheTop) {
  LightingOff();
  device_->SetTextureStageState(0, TTextureStageState::MagFilter, TexfPoint);
  const TColor red = ColorArgb(255, 255, 0, 0), green = ColorArgb(255, 0, 255, 0);
  const TColor blue = ColorArgb(255, 0, 0, 255), white = ColorArgb(255, 255, 255, 255);
  device_->SetTexture(0, MakeTexture(2, 2, {red, green, blue, white}));
  Draw(Quad(-1, -1, 1, 1, 0.5F, white));
  const TImage shown = Show();
  EXPECT_TRUE(ColorNear(shown.Pixel(kWidth / 4, kHeight / 4), red));
  EXPECT_TRUE(ColorNear(shown.Pixel(3 * kWidth / 4, kHeight / 4), green));
  EXPECT_TRUE(ColorNear(shown.Pixel(kWidth / 4, 3 * kHeight / 4), blue));
  EXPECT_TRUE(ColorNear(shown.Pixel(3 * kWidth / 4, 3 * kHeight / 4), white));
}

// Raw texels of each format, drawn as the texture alone (colour and alpha).
TEST_F(PixelTest, SixteenBitTexelsWidenToEightBits) {
  LightingOff();
  device_->SetTextureStageState(0, TTextureStageState::ColorOp, TopSelectArg1);
  struct Case {
    TFormat format;
    std::uint32_t texel;
    TColor expected;
  } const cases[] = {
      {FormatA4R4G4B4, 0xF84C, ColorArgb(255, 0x88, 0x44, 0xCC)},
      {FormatA4R4G4B4, 0x7FFF, ColorArgb(0x77, 255, 255, 255)},
      {FormatA1R5G5B5, 0x8000 | 31 << 10 | 8 << 5 | 2, ColorArgb(255, 255, 66, 16)},
      {FormatA1R5G5B5, 0x03E0, ColorArgb(0, 0, 255, 0)},
      {FormatA8R8G8B8, 0x80112233, ColorArgb(0x80, 0x11, 0x22, 0x33)},
  };
  for (const Case& c : cases) {
    TTextureRef texture;
    ASSERT_EQ(device_->CreateTexture(1, 1, c.format, &texture), kResultOk);
    TLockedRect rect;
    texture->LockRect(&rect);
    std::memcpy(rect.Bits, &c.texel, static_cast<std::size_t>(TexelSize(c.format)));
    texture->UnlockRect();
    device_->SetTexture(0, texture);
    device_->Clear(0, 1);
    Draw(MiddleQuad(ColorArgb(255, 255, 255, 255)));
    EXPECT_TRUE(ColorNear(ShownCentre(), c.expected, 1)) << c.format << " " << std::hex << c.texel;
  }
}

// ---- Blending, culling, depth -------------------------------------------------------------------

TEST_F(PixelTest, BlendingAddsOrMixesByAlpha) {
  LightingOff();
  struct Case {
    const char* name;
    bool enable;
    std::uint32_t src, dest;
    TColor clear, quad, expected;
  } const cases[] = {
      {"off", false, BlendOne, BlendOne, ColorArgb(255, 0, 0, 200), ColorArgb(64, 200, 0, 0),
       ColorArgb(64, 200, 0, 0)},
      {"on with one / zero", true, BlendOne, BlendZero, ColorArgb(255, 0, 0, 200),
       ColorArgb(64, 200, 0, 0), ColorArgb(64, 200, 0, 0)},
      {"additive", true, BlendOne, BlendOne, ColorArgb(255, 200, 60, 70),
       ColorArgb(255, 100, 100, 100), ColorArgb(255, 255, 160, 170)},
      // 200 x 64/255 and 200 x 191/255.
      {"alpha", true, BlendSrcAlpha, BlendInvSrcAlpha, ColorArgb(255, 0, 0, 200),
       ColorArgb(64, 200, 0, 0), ColorArgb(207, 50, 0, 150)},
  };
  for (const Case& c : cases) {
    device_->SetRenderState(TRenderState::AlphaBlendEnable, c.enable);
    device_->SetRenderState(TRenderState::SrcBlend, c.src);
    device_->SetRenderState(TRenderState::DestBlend, c.dest);
    device_->Clear(c.clear, 1);
    Draw(kFvfColored, Convert<TColoredVertex, 4>(MiddleQuad(c.quad)));
    EXPECT_TRUE(ColorNear(ShownCentre(), c.expected)) << c.name;
  }
}

TEST_F(PixelTest, CullingRemovesTheWindingItNames) {
  LightingOff();
  const TQuad clockwise = MiddleQuad(ColorArgb(255, 255, 255, 255));
  const TQuad counterClockwise = {clockwise[1], clockwise[0], clockwise[3], clockwise[2]};
  struct Case {
    std::uint32_t cull;
    bool clockwiseShown, counterClockwiseShown;
  } const cases[] = {
      {CullCounterClockwise, true, false},
      {CullClockwise, false, true},
      {CullNone, true, true},
  };
  for (const Case& c : cases) {
    device_->SetRenderState(TRenderState::CullMode, c.cull);
    for (const bool cw : {true, false}) {
      device_->Clear(0, 1);
      Draw(cw ? clockwise : counterClockwise);
      const bool shown = ShownCentre() != 0;
      EXPECT_EQ(shown, cw ? c.clockwiseShown : c.counterClockwiseShown)
          << "cull " << c.cull << (cw ? ", clockwise quad" : ", counter-clockwise quad");
    }
  }
}

// Under an identity projection the visible depth is 0..1, as the game's projection maps it.
TEST_F(PixelTest, DepthRunsFromZeroToWAndTestsLessOrEqual) {
  LightingOff();
  const TColor red = ColorArgb(255, 255, 0, 0), green = ColorArgb(255, 0, 255, 0);
  for (const auto& [z, shown] : {std::pair{-0.05F, false}, std::pair{0.01F, true},
                                 std::pair{0.99F, true}, std::pair{1.05F, false}}) {
    device_->Clear(0, 1);
    Draw(MiddleQuad(green, z));
    EXPECT_EQ(ShownCentre() != 0, shown) << "depth " << z;
  }

  struct Case {
    bool zEnable;
    float secondZ;
    TColor expected;
  } const cases[] = {
      {true, 0.5F, green}, {true, 0.4F, green}, {true, 0.6F, red}, {false, 0.6F, green}};
  for (const Case& c : cases) {
    device_->SetRenderState(TRenderState::ZEnable, 1);
    device_->Clear(0, 1);
    Draw(MiddleQuad(red, 0.5F));
    device_->SetRenderState(TRenderState::ZEnable, c.zEnable);
    Draw(MiddleQuad(green, c.secondZ));
    EXPECT_TRUE(ColorNear(ShownCentre(), c.expected)) << c.zEnable << " " << c.secondZ;
  }
}

// ---- The game's camera and the presented frame --------------------------------------------------

// The brick of glass cell (row 1, column 1), seen by the game's camera: the quad lands where the
// view and projection put its corners.
TEST_F(PixelTest, TheGameCameraPutsAQuadWhereItsMatricesSay) {
  LightingOff();
  const TMatrix view = MatrixLookAtLH({5.5F, 10.5F, -19}, {5.5F, 10.5F, 0}, {0, 1, 0});
  const TMatrix projection = MatrixPerspectiveLH(1, 0.75F, 1, 25);
  device_->SetTransform(TTransformState::View, view);
  device_->SetTransform(TTransformState::Projection, projection);
  const TColor red = ColorArgb(255, 255, 0, 0);
  Draw(Quad(0.5F, 0.5F, 1.5F, 1.5F, 0, red));
  const TImage shown = Show();

  const auto screen = [&](float x, float y) {
    const TVector3 eye = TransformPoint({x, y, 0}, view);
    const float sx = (eye.x * projection._11 / eye.z + 1) / 2 * kWidth;
    const float sy = (1 - eye.y * projection._22 / eye.z) / 2 * kHeight;
    return std::pair{static_cast<int>(sx), static_cast<int>(sy)};
  };
  const auto [left, top] = screen(0.5F, 1.5F);
  const auto [right, bottom] = screen(1.5F, 0.5F);
  ASSERT_GT(right - left, 4);
  ASSERT_GT(bottom - top, 4);
  EXPECT_TRUE(ColorNear(shown.Pixel((left + right) / 2, (top + bottom) / 2), red));
  EXPECT_TRUE(ColorNear(shown.Pixel(left + 1, top + 1), red));
  EXPECT_TRUE(ColorNear(shown.Pixel(right - 1, bottom - 1), red));
  EXPECT_EQ(shown.Pixel(left - 2, top + 2), ColorArgb(255, 0, 0, 0));
  EXPECT_EQ(shown.Pixel(right + 1, top + 2), ColorArgb(255, 0, 0, 0));
  EXPECT_EQ(shown.Pixel(left + 2, top - 2), ColorArgb(255, 0, 0, 0));
  EXPECT_EQ(shown.Pixel(kCentreX, kCentreY), ColorArgb(255, 0, 0, 0));
}

TEST_F(PixelTest, ReadBackGivesThePresentedFrameTopRowFirst) {
  EXPECT_TRUE(device_->ReadPresentedFrame().Empty());
  LightingOff();
  const TColor yellow = ColorArgb(255, 255, 255, 0);
  device_->Clear(ColorArgb(255, 0, 0, 255), 1);
  Draw(Quad(-1, 0, 1, 1, 0.5F, yellow));  // the upper half of the screen
  ASSERT_EQ(device_->Present(), kResultOk);
  device_->Clear(ColorArgb(255, 0, 255, 0), 1);  // the next frame, not yet presented

  const TImage shown = device_->ReadPresentedFrame();
  ASSERT_EQ(shown.Rgba.size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_EQ(shown.Pixel(kCentreX, 0), yellow);
  EXPECT_EQ(shown.Pixel(kCentreX, kHeight - 1), ColorArgb(255, 0, 0, 255));
  EXPECT_EQ(shown.Rgba[0], 255);  // red, green, blue, alpha in that order
  EXPECT_EQ(shown.Rgba[2], 0);

  // Once the next frame is drawn into the back buffer, the frame shown is gone: nothing, rather
  // than a picture of neither frame.
  Draw(Quad(-1, -1, 1, 0, 0.5F, yellow));
  device_->DrawQueued();
  EXPECT_TRUE(device_->ReadPresentedFrame().Empty());
}

// A buffer of two triangles (left half, right half of the screen) drawn as a list from vertex 3,
// then changed in part and drawn again; and a texture changed after its first use.
TEST_F(PixelTest, WhatIsUnlockedReachesTheScreen) {
  LightingOff();
  const TColor red = ColorArgb(255, 255, 0, 0), blue = ColorArgb(255, 0, 0, 255);
  const std::array<TColoredVertex, 6> triangles = {{{-1, 1, 0.5F, red},
                                                    {0, -1, 0.5F, red},
                                                    {-1, -1, 0.5F, red},
                                                    {0, 1, 0.5F, red},
                                                    {1, -1, 0.5F, red},
                                                    {0, -1, 0.5F, red}}};
  TVertexBufferRef buffer;
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof triangles, kFvfColored, &buffer), kResultOk);
  std::uint8_t* data = nullptr;
  buffer->Lock(0, 0, &data);
  std::memcpy(data, triangles.data(), sizeof triangles);
  buffer->Unlock();
  device_->SetStreamSource(0, buffer, sizeof(TColoredVertex));
  device_->SetVertexShader(kFvfColored);
  ASSERT_EQ(device_->DrawPrimitive(PtTriangleList, 3, 1), kResultOk);
  TImage shown = Show();
  EXPECT_EQ(shown.Pixel(kWidth / 4, 3 * kHeight / 4), ColorArgb(255, 0, 0, 0));
  EXPECT_EQ(shown.Pixel(3 * kWidth / 4, 3 * kHeight / 4), red);

  // Only the colours of vertices 3 to 5 change.
  ASSERT_EQ(buffer->Lock(3 * sizeof(TColoredVertex), 3 * sizeof(TColoredVertex), &data), kResultOk);
  for (int i = 0; i < 3; ++i) std::memcpy(data + i * sizeof(TColoredVertex) + 12, &blue, 4);
  buffer->Unlock();
  device_->Clear(0, 1);
  ASSERT_EQ(device_->DrawPrimitive(PtTriangleList, 0, 2), kResultOk);
  shown = Show();
  EXPECT_EQ(shown.Pixel(kWidth / 4, 3 * kHeight / 4), red);
  EXPECT_EQ(shown.Pixel(3 * kWidth / 4, 3 * kHeight / 4), blue);

  const TTextureRef texture = MakeTexture(1, 1, {red});
  device_->SetTexture(0, texture);
  Draw(MiddleQuad(ColorArgb(255, 255, 255, 255)));
  EXPECT_EQ(ShownCentre(), red);
  TLockedRect rect;
  texture->LockRect(&rect);
  std::memcpy(rect.Bits, &blue, 4);
  texture->UnlockRect();
  Draw(MiddleQuad(ColorArgb(255, 255, 255, 255)));
  EXPECT_EQ(ShownCentre(), blue);
}

// A model-sized buffer filled piece by piece, far apart and out of order, as models load: each
// piece draws what was written, and a piece drawn before it was ever written draws nothing.
TEST_F(PixelTest, ALargeBufferDrawsEveryPieceWrittenWhereverItLies) {
  LightingOff();
  const TColor red = ColorArgb(255, 255, 0, 0), blue = ColorArgb(255, 0, 0, 255);
  const auto triangle = [](float x0, TColor color) {
    return std::array<TColoredVertex, 3>{
        {{x0, 1, 0.5F, color}, {x0 + 1, -1, 0.5F, color}, {x0, -1, 0.5F, color}}};
  };
  constexpr std::uint32_t kVertices = 300000, kFar = 250000, kNear = 3;
  TVertexBufferRef buffer;
  ASSERT_EQ(device_->CreateVertexBuffer(kVertices * sizeof(TColoredVertex), kFvfColored, &buffer),
            kResultOk);
  const auto write = [&](std::uint32_t first, const std::array<TColoredVertex, 3>& vertices) {
    std::uint8_t* data = nullptr;
    ASSERT_EQ(buffer->Lock(first * sizeof(TColoredVertex), sizeof vertices, &data), kResultOk);
    std::memcpy(data, vertices.data(), sizeof vertices);
    buffer->Unlock();
  };
  device_->SetStreamSource(0, buffer, sizeof(TColoredVertex));
  device_->SetVertexShader(kFvfColored);
  const TColor black = ColorArgb(255, 0, 0, 0);
  const auto shown = [&](std::uint32_t first) {
    device_->Clear(black, 1);
    EXPECT_EQ(device_->DrawPrimitive(PtTriangleList, first, 1), kResultOk);
    const TImage image = Show();
    return std::pair{image.Pixel(kWidth / 4, 3 * kHeight / 4),
                     image.Pixel(3 * kWidth / 4, 3 * kHeight / 4)};
  };

  write(kNear, triangle(-1, red));
  EXPECT_EQ(shown(kNear), std::pair(red, black));
  EXPECT_EQ(shown(kFar), std::pair(black, black));  // never written: all zero
  write(kFar, triangle(0, blue));
  EXPECT_EQ(shown(kFar), std::pair(black, blue));
  write(kNear, triangle(0, red));
  EXPECT_EQ(shown(kNear), std::pair(black, red));
  EXPECT_EQ(shown(kFar), std::pair(black, blue));
}

// A layer is put back only while everything it drew is as it was; what is drawn after it is
// depth tested against the depth the layer left.
TEST_F(PixelTest, TheLayerIsPutBackOnlyWhileWhatItDrewIsUnchanged) {
  LightingOff();
  const TColor red = ColorArgb(255, 255, 0, 0), blue = ColorArgb(255, 0, 0, 255);
  const TColor green = ColorArgb(255, 0, 255, 0), white = ColorArgb(255, 255, 255, 255);
  const TTextureRef texture = MakeTexture(1, 1, {red});
  // The layer: a textured quad over the left half, near; after it a green quad over the whole
  // view, farther, which shows only on the right.
  const TQuad left = Quad(-1, -1, 0, 1, 0.25F, white);
  TVertexBufferRef layerQuad, greenQuad;
  for (auto [buffer, quad] :
       {std::pair{&layerQuad, left}, std::pair{&greenQuad, Quad(-1, -1, 1, 1, 0.75F, green)}}) {
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(TQuad), kFvfTextured, buffer), kResultOk);
    std::uint8_t* data = nullptr;
    (*buffer)->Lock(0, 0, &data);
    std::memcpy(data, quad.data(), sizeof(TQuad));
    (*buffer)->Unlock();
  }
  TColor clear = ColorArgb(255, 0, 0, 0);
  TMatrix world = MatrixIdentity();
  bool drawFirst = false;
  const auto frame = [&] {
    device_->Clear(clear, 1);
    device_->SetVertexShader(kFvfTextured);
    if (drawFirst) {
      device_->SetStreamSource(0, greenQuad, sizeof(TTexVertex));
      device_->DrawPrimitive(PtTriangleStrip, 0, 2);
    }
    device_->BeginLayer();
    device_->SetTexture(0, texture);
    device_->SetStreamSource(0, layerQuad, sizeof(TTexVertex));
    device_->SetTransform(TTransformState::World, world);
    device_->DrawPrimitive(PtTriangleStrip, 0, 2);
    device_->SetTexture(0, nullptr);
    device_->EndLayer();
    device_->SetTransform(TTransformState::World, MatrixIdentity());
    device_->SetStreamSource(0, greenQuad, sizeof(TTexVertex));
    device_->DrawPrimitive(PtTriangleStrip, 0, 2);
    return Show();
  };
  const auto recolour = [&](TColor c) {
    TLockedRect rect;
    texture->LockRect(&rect);
    std::memcpy(rect.Bits, &c, 4);
    texture->UnlockRect();
  };

  struct Case {
    const char* change;
    std::function<void()> apply;
    TColor left;    // what the left half shows then
    bool restored;  // whether that frame is put back from the copy
  };
  const Case cases[] = {
      {"nothing (the first frame)", [] {}, red, false},
      {"nothing", [] {}, red, true},
      {"the texture's texels", [&] { recolour(blue); }, blue, false},
      {"nothing again", [] {}, blue, true},
      {"the texture's texels, to the same", [&] { recolour(blue); }, blue, false},
      {"the world matrix", [&] { world = MatrixTranslation(0.001F, 0, 0); }, blue, false},
      {"the clear colour", [&] { clear = ColorArgb(255, 9, 9, 9); }, blue, false},
      {"a draw before the layer", [&] { drawFirst = true; }, blue, false},
      {"a draw before the layer, again", [] {}, blue, false},
      {"the back buffer's size, and back",
       [&] {
         drawFirst = false;
         device_->ResizeBackBuffer(kWidth / 2, kHeight);
         device_->ResizeBackBuffer(kWidth, kHeight);
       },
       blue, false},
      {"nothing at last", [] {}, blue, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    const std::uint64_t before = device_->Counters().LayersRestored;
    const TImage shown = frame();
    EXPECT_EQ(device_->Counters().LayersRestored - before, c.restored ? 1U : 0U);
    EXPECT_EQ(shown.Pixel(kWidth / 4, kCentreY), c.left);
    EXPECT_EQ(shown.Pixel(3 * kWidth / 4, kCentreY), green) << "drawn on top, depth tested";
  }
}

// Resources belong to the device that made them; once it is gone they are plain memory.
// A program is asked only whether it linked; a failure still names the step that failed.
TEST_F(PixelTest, AProgramThatDoesNotBuildNamesTheStepThatFailed) {
  const std::string head = kGlslHeader;
  const std::string vertex = head + "void main() { gl_Position = vec4(0.0); }\n";
  const std::string fragment = head + "out vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  // Compiles, but a program needs each stage's main.
  const std::string mainless = head + "float f() { return 1.0; }\n";
  const std::string broken = head + "void main() { nonsense; }\n";
  struct Case {
    const std::string &VertexSource, &FragmentSource;
    const char* Reason;
  };
  const Case cases[] = {
      {vertex, fragment, ""},
      {broken, fragment, "shader does not compile: "},
      {vertex, broken, "shader does not compile: "},
      {mainless, fragment, "shader program does not link: "},
  };
  for (const Case& c : cases) {
    std::string error;
    const GLuint program = LinkProgram(c.VertexSource, c.FragmentSource, &error);
    EXPECT_EQ(program != 0, *c.Reason == 0) << c.Reason;
    EXPECT_EQ(error.rfind(c.Reason, 0), 0U) << error;
    glDeleteProgram(program);
  }
}

TEST_F(PixelTest, ResourcesStayWithTheirDeviceAndOutliveIt) {
  TRecordingDevice other;
  TTextureRef foreignTexture;
  TVertexBufferRef foreignBuffer;
  other.CreateTexture(1, 1, FormatA8R8G8B8, &foreignTexture);
  other.CreateVertexBuffer(64, kFvfColored, &foreignBuffer);
  EXPECT_EQ(device_->SetTexture(0, foreignTexture), kResultInvalidCall);
  EXPECT_EQ(device_->SetStreamSource(0, foreignBuffer, 16), kResultInvalidCall);

  TTextureRef texture;
  TVertexBufferRef buffer;
  ASSERT_EQ(device_->CreateTexture(2, 2, FormatA4R4G4B4, &texture), kResultOk);
  ASSERT_EQ(device_->CreateVertexBuffer(64, kFvfColored, &buffer), kResultOk);
  device_->SetTexture(0, texture);
  device_.reset();
  TLockedRect rect;
  ASSERT_EQ(texture->LockRect(&rect), kResultOk);
  rect.Bits[0] = 0x12;
  EXPECT_EQ(texture->UnlockRect(), kResultOk);
  std::uint8_t* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &data), kResultOk);
  EXPECT_EQ(buffer->Unlock(), kResultOk);
  EXPECT_EQ(texture->Texel(0, 0), 0x12U);
}

// ---- Pictures -----------------------------------------------------------------------------------

// A file in the temporary folder, named after the running test, removed when the holder goes.
class TTempFile {
 public:
  explicit TTempFile(const std::string& extension) {
    static int made = 0;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    path_ =
        testing::TempDir() + "vz_" + info->name() + "_" + std::to_string(made++) + "." + extension;
  }
  ~TTempFile() { std::remove(path_.c_str()); }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Writes `colors` (top row first) as a 24-bit BMP, or as a JPEG when the name ends in ".jpg".
void WritePicture(const std::string& path, int width, int height,
                  const std::vector<TColor>& colors) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
  for (int i = 0; i < width * height; ++i) {
    auto* p = static_cast<std::uint8_t*>(surface->pixels) + (i / width) * surface->pitch +
              (i % width) * 3;
    const TColor c = colors[static_cast<std::size_t>(i)];
    p[0] = static_cast<std::uint8_t>(ColorRed(c));
    p[1] = static_cast<std::uint8_t>(ColorGreen(c));
    p[2] = static_cast<std::uint8_t>(ColorBlue(c));
  }
  const bool jpeg = path.ends_with(".jpg");
  const int saved =
      jpeg ? IMG_SaveJPG(surface, path.c_str(), 95) : SDL_SaveBMP(surface, path.c_str());
  SDL_FreeSurface(surface);
  EXPECT_EQ(saved, 0) << SDL_GetError();
}

// Writes `colors` (top row first) as a 32-bit uncompressed TGA, stored bottom row first as TGA
// pictures usually are.
void WriteTga(const std::string& path, int width, int height, const std::vector<TColor>& colors) {
  std::vector<std::uint8_t> bytes(18, 0);
  bytes[2] = 2;  // uncompressed true colour
  bytes[12] = static_cast<std::uint8_t>(width);
  bytes[14] = static_cast<std::uint8_t>(height);
  bytes[16] = 32;
  bytes[17] = 8;  // eight alpha bits, origin at the bottom left
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const TColor c = colors[static_cast<std::size_t>(y * width + x)];
      for (int shift : {0, 8, 16, 24}) bytes.push_back(static_cast<std::uint8_t>(c >> shift));
    }
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

const TColor kRed = ColorArgb(255, 255, 0, 0);
const TColor kWhite = ColorArgb(255, 255, 255, 255);
const TColor kNearWhite = ColorArgb(255, 254, 255, 255);
const TColor kBrick = ColorArgb(255, 200, 100, 50);
const TColor kBlack = ColorArgb(255, 0, 0, 0);

TEST(TextureLoader, BitmapLoadsTopRowFirstAndTheKeyClearsOpaqueWhite) {
  TRecordingDevice device;
  const TTempFile bmp("bmp");
  WritePicture(bmp.Path(), 3, 2, {kRed, kWhite, kBrick, kBlack, kNearWhite, kWhite});
  struct Case {
    TFormat format;
    TColor key;
    std::vector<TColor> expected;  // row 0 first
  } const cases[] = {
      {FormatA8R8G8B8, kNoColorKey, {kRed, kWhite, kBrick, kBlack, kNearWhite, kWhite}},
      {FormatUnknown, kOpaqueWhiteKey, {kRed, 0, kBrick, kBlack, kNearWhite, 0}},
      // Four bits a channel: 254 keeps its top bits, the brick colour becomes 0xFC63.
      {FormatA4R4G4B4, kOpaqueWhiteKey, {kRed, 0, 0xFFCC6633, kBlack, kWhite, 0}},
      {FormatA1R5G5B5, kOpaqueWhiteKey, {kRed, 0, 0xFFCE6331, kBlack, kWhite, 0}},
  };
  for (const Case& c : cases) {
    TTextureRef texture;
    ASSERT_EQ(LoadTextureFromFile(device, bmp.Path(), c.format, c.key, &texture), kResultOk);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_EQ(texture->Height(), 2);
    EXPECT_EQ(texture->Format(), c.format == FormatUnknown ? FormatA8R8G8B8 : c.format);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(texture->TexelColor(i % 3, i / 3), c.expected[static_cast<std::size_t>(i)])
          << "format " << c.format << ", texel " << i % 3 << ", row " << i / 3;
    }
  }
}

TEST(TextureLoader, APictureReadAheadBecomesTheTextureItsFileWouldHaveMade) {
  TRecordingDevice device;
  const TTempFile keyed("bmp"), plain("bmp"), garbage("bmp");
  WritePicture(keyed.Path(), 3, 2, {kRed, kWhite, kBrick, kBlack, kNearWhite, kWhite});
  WritePicture(plain.Path(), 2, 1, {kBrick, kWhite});
  std::ofstream(garbage.Path()) << "BM this is not a picture";
  const auto load = [&](const std::string& path, TFormat format, TColor key, std::string* error) {
    TTextureRef texture;
    std::vector<TColor> texels;
    if (Failed(LoadTextureFromFile(device, path, format, key, &texture, error))) return texels;
    for (int y = 0; y < texture->Height(); ++y) {
      for (int x = 0; x < texture->Width(); ++x) texels.push_back(texture->TexelColor(x, y));
    }
    return texels;
  };
  std::string error;
  const std::vector<TColor> keyedTexels =
      load(keyed.Path(), FormatA8R8G8B8, kOpaqueWhiteKey, &error);
  const std::vector<TColor> plainTexels = load(plain.Path(), FormatA8R8G8B8, kNoColorKey, &error);
  const std::vector<TColor> plainIn16 = load(plain.Path(), FormatA4R4G4B4, kNoColorKey, &error);

  ReadPicturesAhead({{keyed.Path(), kOpaqueWhiteKey},
                     {plain.Path(), kNoColorKey},
                     {garbage.Path(), kNoColorKey}});
  // Asked in another format, a picture is read from its file as always; the first load waits
  // for the reading ahead to end.
  EXPECT_EQ(load(plain.Path(), FormatA4R4G4B4, kNoColorKey, &error), plainIn16);
  EXPECT_EQ(load(plain.Path(), FormatA8R8G8B8, kNoColorKey, &error), plainTexels);
  // What was read ahead needs its file no more, and is taken once.
  std::remove(keyed.Path().c_str());
  EXPECT_EQ(load(keyed.Path(), FormatA8R8G8B8, kOpaqueWhiteKey, &error), keyedTexels);
  error.clear();
  EXPECT_TRUE(load(keyed.Path(), FormatA8R8G8B8, kOpaqueWhiteKey, &error).empty());
  EXPECT_NE(error.find(keyed.Path()), std::string::npos) << error;
  // A file that could not be read ahead is named when it is loaded.
  error.clear();
  EXPECT_TRUE(load(garbage.Path(), FormatA8R8G8B8, kNoColorKey, &error).empty());
  EXPECT_NE(error.find(garbage.Path()), std::string::npos) << error;
}

TEST(TextureLoader, TargaKeepsItsAlphaAndJpegItsColours) {
  TRecordingDevice device;
  const TColor glow = ColorArgb(128, 255, 200, 100);
  const TTempFile tga("tga");
  WriteTga(tga.Path(), 2, 2, {glow, kRed, 0, kWhite});
  TTextureRef texture;
  ASSERT_EQ(LoadTextureFromFile(device, tga.Path(), FormatA8R8G8B8, kNoColorKey, &texture),
            kResultOk);
  EXPECT_EQ(texture->TexelColor(0, 0), glow);
  EXPECT_EQ(texture->TexelColor(1, 0), kRed);
  EXPECT_EQ(texture->TexelColor(0, 1), 0U);
  EXPECT_EQ(texture->TexelColor(1, 1), kWhite);

  const TTempFile jpg("jpg");
  WritePicture(jpg.Path(), 16, 8, std::vector<TColor>(16 * 8, kBrick));
  ASSERT_EQ(LoadTextureFromFile(device, jpg.Path(), FormatA8R8G8B8, kOpaqueWhiteKey, &texture),
            kResultOk);
  EXPECT_EQ(texture->Width(), 16);
  EXPECT_EQ(texture->Height(), 8);
  EXPECT_TRUE(ColorNear(texture->TexelColor(7, 3), kBrick, 3));
}

// A BMP of the 40-byte header and three bytes a pixel, as written by hand: rows padded to four
// bytes, bottom up or (a negative height) top down, `bits` a pixel in the header.
std::string HandBitmap(int width, int height, bool topDown, const std::vector<TColor>& colors,
                       int bits = 24) {
  const int stride = (width * 3 + 3) / 4 * 4;
  std::string file(54 + static_cast<std::size_t>(stride * height), '\0');
  const auto put = [&](std::size_t at, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i)
      file[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, static_cast<std::uint32_t>(file.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(topDown ? -height : height), 4);
  put(26, 1, 2);
  put(28, static_cast<std::uint32_t>(bits), 2);
  for (int i = 0; i < width * height; ++i) {
    const int y = i / width, x = i % width;
    const int fileRow = topDown ? y : height - 1 - y;
    const TColor c = colors[static_cast<std::size_t>(i)];
    const std::size_t at = 54 + static_cast<std::size_t>(fileRow * stride + x * 3);
    file[at] = static_cast<char>(ColorBlue(c));
    file[at + 1] = static_cast<char>(ColorGreen(c));
    file[at + 2] = static_cast<char>(ColorRed(c));
  }
  return file;
}

// Plain bitmaps (the game's own) are read a band of rows at a time, others by SDL2_image: either
// way up, the texels are the pixels SDL2_image decodes, and a file whose rows are cut short is not
// read in part.
TEST(TextureLoader, APlainBitmapReadsAsTheDecoderReadsItEitherWayUp) {
  TRecordingDevice device;
  constexpr int w = 5, h = 3;  // rows of 15 bytes, padded to 16
  std::vector<TColor> colors;
  for (int i = 0; i < w * h; ++i)
    colors.push_back(0xFF000000U | (static_cast<TColor>(i) * 2654435761U >> 8));
  struct Case {
    const char* name;
    std::string file;
    bool loads;
  } const cases[] = {
      {"bottom up", HandBitmap(w, h, false, colors), true},
      {"top down", HandBitmap(w, h, true, colors), true},
      {"cut short", HandBitmap(w, h, false, colors).substr(0, 54 + 16 * 2 + 8), false},
  };
  for (const Case& c : cases) {
    const TTempFile bmp("bmp");
    std::ofstream(bmp.Path(), std::ios::binary) << c.file;
    TTextureRef texture;
    const bool loaded =
        Succeeded(LoadTextureFromFile(device, bmp.Path(), FormatA8R8G8B8, kNoColorKey, &texture));
    ASSERT_EQ(loaded, c.loads) << c.name;
    if (!loaded) {
      EXPECT_THROW(LoadPicture(bmp.Path()), InOutError) << c.name << ": the decoder reads it";
      continue;
    }
    const TPicture decoded = LoadPicture(bmp.Path());
    ASSERT_EQ(decoded.Width, w);
    for (int i = 0; i < w * h; ++i) {
      const std::uint8_t* p = decoded.Pixel(i % w, i / w);
      EXPECT_EQ(texture->TexelColor(i % w, i / w), ColorArgb(255, p[0], p[1], p[2]))
          << c.name << ", pixel " << i;
      EXPECT_EQ(texture->TexelColor(i % w, i / w), colors[static_cast<std::size_t>(i)]) << c.name;
    }
  }
}

TEST(TextureLoader, AFileThatDoesNotLoadGivesNoTextureAndNoException) {
  TRecordingDevice device;
  const TTempFile garbage("bmp");
  std::ofstream(garbage.Path()) << "BM this is not a picture";
  // A picture SDL2_image could draw, but in a format the game does not read.
  const TTempFile svg("bmp");
  std::ofstream(svg.Path()) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\">"
                               "<rect width=\"2\" height=\"2\" fill=\"red\"/></svg>";
  const TTempFile good("bmp");
  WritePicture(good.Path(), 1, 1, {kRed});
  struct Case {
    std::string path;
    TResult createResult;
  } const cases[] = {
      {testing::TempDir() + "vz_no_such_picture.bmp", kResultOk},
      {garbage.Path(), kResultOk},
      {svg.Path(), kResultOk},
      {good.Path(), kResultOutOfMemory},  // the device refuses the texture
  };
  for (const Case& c : cases) {
    device.FailCreates(c.createResult);
    TTextureRef texture = std::make_shared<TTexture>(1, 1, FormatA8R8G8B8);
    std::string error;
    EXPECT_TRUE(
        Failed(LoadTextureFromFile(device, c.path, FormatA8R8G8B8, kNoColorKey, &texture, &error)));
    EXPECT_FALSE(texture) << c.path;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
  }
}

// A FIFO in a texture's place is refused as every data file's reader refuses one, at once, not
// waited on for a writer that never comes.
TEST(TextureLoader, ATextureThatIsAFifoIsRefusedWithoutWaiting) {
  const TTempFile fifo("bmp");
  ASSERT_EQ(mkfifo(fifo.Path().c_str(), 0600), 0);
  // The load runs on this thread: SDL keeps an error message for each thread that sets one, and
  // a thread of the test's own would leave it behind. A guard lets a loader that waits go after
  // ten seconds, coming as a writer and leaving at once (without waiting itself for a reader).
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false, released = false;
  std::thread guard([&] {
    std::unique_lock lock(mutex);
    if (finished.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) return;
    released = true;
    close(open(fifo.Path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  });
  TRecordingDevice device;
  TTextureRef texture;
  std::string error;
  EXPECT_TRUE(Failed(
      LoadTextureFromFile(device, fifo.Path(), FormatA8R8G8B8, kNoColorKey, &texture, &error)));
  {
    const std::lock_guard lock(mutex);
    done = true;
  }
  finished.notify_one();
  guard.join();
  EXPECT_FALSE(released) << "the loader waits on the FIFO";
  EXPECT_NE(error.find(fifo.Path() + ": not a regular file"), std::string::npos) << error;
}

// The decoder would allocate and clear a picture's pixels from its header's size before reading
// any: a header that claims more memory than the game allows is refused before that allocation,
// and one of fewer bytes a pixel but more pixels than the game takes as soon as it is decoded, by
// both loaders.
TEST(TextureLoader, APictureLargerThanTheGameTakesIsRefusedBeforeItsPixelsAreRead) {
  struct Case {
    int width, height, bits;
  } const cases[] = {{16384, 16384, 32}, {4097, 4096, 24}};
  const std::string reason = "larger than 4096 x 4096 pixels";
  for (const Case& c : cases) {
    const TTempFile tga("tga");
    std::uint8_t header[18] = {};  // uncompressed true colour, and no pixels
    header[2] = 2;
    header[12] = static_cast<std::uint8_t>(c.width);
    header[13] = static_cast<std::uint8_t>(c.width >> 8);
    header[14] = static_cast<std::uint8_t>(c.height);
    header[15] = static_cast<std::uint8_t>(c.height >> 8);
    header[16] = static_cast<std::uint8_t>(c.bits);
    std::ofstream(tga.Path(), std::ios::binary).write(reinterpret_cast<const char*>(header), 18);

    TRecordingDevice device;
    TTextureRef texture;
    std::string error;
    EXPECT_TRUE(Failed(
        LoadTextureFromFile(device, tga.Path(), FormatA8R8G8B8, kNoColorKey, &texture, &error)));
    EXPECT_NE(error.find(reason), std::string::npos) << error;
    try {
      LoadPicture(tga.Path());
      ADD_FAILURE() << c.width << " x " << c.height << " loaded";
    } catch (const InOutError& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
}

// The colour key on screen: a keyed picture drawn with alpha blending lets the background
// through where it was white.
TEST_F(PixelTest, KeyedWhiteIsTransparentOnScreen) {
  const TTempFile bmp("bmp");
  WritePicture(bmp.Path(), 2, 1, {kRed, kWhite});
  TTextureRef texture;
  ASSERT_EQ(LoadTextureFromFile(*device_, bmp.Path(), FormatA8R8G8B8, kOpaqueWhiteKey, &texture),
            kResultOk);
  LightingOff();
  device_->SetTexture(0, texture);
  device_->SetRenderState(TRenderState::AlphaBlendEnable, 1);
  device_->SetRenderState(TRenderState::SrcBlend, BlendSrcAlpha);
  device_->SetRenderState(TRenderState::DestBlend, BlendInvSrcAlpha);
  device_->SetTextureStageState(0, TTextureStageState::MagFilter, TexfPoint);
  device_->Clear(ColorArgb(255, 0, 0, 255), 1);
  Draw(Quad(-1, -1, 1, 1, 0.5F, kWhite));
  const TImage shown = Show();
  EXPECT_TRUE(ColorNear(shown.Pixel(kWidth / 4, kCentreY), kRed));
  EXPECT_TRUE(ColorNear(shown.Pixel(3 * kWidth / 4, kCentreY), ColorArgb(255, 0, 0, 255)));
}

// The pass that shows each frame: over an area of the texture's size, each texel lands on its own
// pixel, the picture whole and upright in either row order, wherever the area lies (Mesa's
// software renderer copies such a quad on a fast path of its own, so this is its geometry's test).
TEST(PicturePass, AnAreaOfTheTexturesSizeTakesEachTexelOnItsOwnPixelInEitherRowOrder) {
  std::string error;
  const auto gl = THeadlessGl::Open(kWidth, kHeight, &error);
  ASSERT_NE(gl, nullptr) << error;
  constexpr int w = 37, h = 23;  // odd sizes: no edge of the picture lines up with a tile's
  constexpr TViewport area{5, 3, w, h};
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(w * h));
  for (std::size_t i = 0; i < texels.size(); ++i) {
    texels[i] = 0xFF000000U | (static_cast<std::uint32_t>(i) * 2654435761U >> 8);
  }
  GLuint picture = 0, target = 0, framebuffer = 0;
  glGenTextures(1, &picture);
  glBindTexture(GL_TEXTURE_2D, picture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w + 10, h + 6, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GL_FRAMEBUFFER_COMPLETE);
  for (TRowOrder rows : {TRowOrder::BottomFirst, TRowOrder::TopFirst}) {
    TPicturePass pass;
    ASSERT_TRUE(pass.Make(rows, &error)) << error;
    pass.Draw(picture, area, GL_NEAREST);
    std::vector<std::uint32_t> drawn(texels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(area.X, area.Y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, drawn.data());
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
      const int row = rows == TRowOrder::BottomFirst ? y : h - 1 - y;
      for (int x = 0; x < w; ++x) {
        wrong += drawn[static_cast<std::size_t>(y * w + x)] !=
                 texels[static_cast<std::size_t>(row * w + x)];
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels not showing their texel, rows "
                        << (rows == TRowOrder::BottomFirst ? "bottom first" : "top first");
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  GLuint textures[] = {picture, target};
  glDeleteTextures(2, textures);
}

// The window's canvas before the device exists: "L" in the pixel face, one pixel per dot (size
// 7), centred in the window: its stroke is a run of six dots down and a row of five along the
// bottom, and nothing else is lit.
TEST(Canvas, TextIsItsFaceDotsCentredAndNothingElse) {
  const int left = (kWidth - 5) / 2, top = (kHeight - 7) / 2;
  EXPECT_EQ(CanvasTextInk(kWidth, kHeight, "L", 7),
            (std::vector<TCanvasRect>{{left, top, 1, 6}, {left, top + 6, 5, 1}}));
  EXPECT_TRUE(CanvasTextInk(kWidth, kHeight, "?", 7).empty()) << "a character the face lacks";

  std::string error;
  const auto gl = THeadlessGl::Open(kWidth, kHeight, &error);
  ASSERT_NE(gl, nullptr) << error;
  DrawCanvasText(gl->Context(), "L", 7, 0xFFFFFFFFU, 0xFF000000U);
  std::vector<std::uint8_t> rgb(kWidth * kHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool ink =
          (x == left && y >= top && y < top + 7) || (y == top + 6 && x >= left && x < left + 5);
      const std::uint8_t want = ink ? 255 : 0;
      const std::size_t at = (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 3;
      wrong += rgb[at] != want || rgb[at + 1] != want || rgb[at + 2] != want;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels not as the face has them";
}

}  // namespace
}  // namespace vz
