#include "scene/GameScene.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "common/DebugLog.h"
#include "game/ActionKeys.h"
#include "game/GameState.h"
#include "game/Lines.h"
#include "platform/Errors.h"
#include "platform/Picture.h"
#include "platform/Terminal.h"
#include "platform/TextureLoader.h"
#include "render/Gpu.h"
#include "render/ModelLoader.h"
#include "scene/Hud.h"
#include "scene/ModelDraw.h"
#include "scene/PauseBanner.h"

namespace vz {

TMaterial BrickMaterial;
TSceneState Scene;

namespace {

constexpr float kSwingStep = 0.000261799387799149437F;  // radians per ms: 0.015 degree
constexpr float kSwingLimit = 0.05235987755982988731F;  // 3 degrees

// The unit square's corners in strip order, with the texture coordinates of the effects quad.
struct TCorner {
  float X, Y, U, V;
};
constexpr TCorner kQuadCorners[4] = {
    {-0.5F, 0.5F, 0, 1}, {0.5F, 0.5F, 1, 1}, {-0.5F, -0.5F, 0, 0}, {0.5F, -0.5F, 1, 0}};

void DrawQuadStrip(const TVertexBufferRef& quad, std::uint32_t stride, std::uint32_t fvf,
                   const TMatrix& world) {
  TRenderDevice& device = *Gpu.Device;
  device.SetStreamSource(0, quad, stride);
  device.SetVertexShader(fvf);
  device.SetTransform(TTransformState::World, world);
  device.DrawPrimitive(PtTriangleStrip, 0, 2);
}

TMatrix AtGlassCentre(float sx, float sy, float z) {
  return MatrixScaling(sx, sy, 1) * MatrixTranslation(GlassCentreX, GlassCentreY, z);
}

// A background as it ships (JPEG) and as it is drawn (the bitmap converted from it).
struct TPictureFiles {
  const char* Jpeg;
  const char* Bitmap;
};
constexpr TPictureFiles kMenuBackground = {"textures/background.jpg", kMenuBackgroundBitmap};
// The game backgrounds, by game type from 1.
constexpr TPictureFiles kGameBackgrounds[] = {
    {"textures/bkgrgame.jpg", "textures/bkgrgame.bmp"},
    {"textures/bkgrgame2.jpg", "textures/bkgrgame2.bmp"},
    {"textures/bkgrgame3.jpg", "textures/bkgrgame3.bmp"},
    {"textures/bkgrgame4.jpg", "textures/bkgrgame4.bmp"},
};
static_assert(std::size(kGameBackgrounds) == decltype(TSceneState::GameBackgrounds)::kSize);

// A picture that did not load: the game goes on with its quad drawn plain; the maintainer hears
// which file it was.
void TellDrawnPlain(const std::string& error) {
  const std::string note = error + " (drawn without its picture)";
  PrintMessage(note);
  DebugLog(note);
}

}  // namespace

void LoadPictureTextures(std::initializer_list<const char*> files, TTextureRef* textures,
                         TColor colorKey) {
  for (const char* file : files) {
    textures->reset();
    std::string error;
    if (Failed(LoadTextureFromFile(*Gpu.Device, file, Gpu.TextureFormat, colorKey, textures,
                                   &error))) {
      TellDrawnPlain(error);
    }
    ++textures;
  }
}

void ConvertPictures() {
  const auto convert = [](const TPictureFiles& files) {
    std::error_code ec;
    if (std::filesystem::exists(files.Bitmap, ec)) return;
    SaveBmp(files.Bitmap, LoadPicture(files.Jpeg));
  };
  convert(kMenuBackground);
  for (const TPictureFiles& files : kGameBackgrounds) convert(files);
}

void InitBrickMaterial() {
  BrickMaterial = TMaterial{};
  BrickMaterial.Diffuse = BrickMaterial.Ambient = BrickMaterial.Specular = {1, 1, 1, 0};
  BrickMaterial.Power = 60;
}

void CreateGlassFrames() {
  for (auto [frame, slot] : {std::pair{&Scene.GlassFrameA, kSlotGlassFrameA},
                             std::pair{&Scene.GlassFrameB, kSlotGlassFrameB}}) {
    *frame =
        std::make_unique<TModel>(static_cast<std::uint8_t>(slot), GlassCentreX, GlassCentreY, 0.0F);
    (*frame)->World = MatrixScaling(1.03F, 0.98F, 1.0F) * (*frame)->World;
    (*frame)->World._43 -= 0.3F;
  }
}

void ForgetGamePictures() {
  for (TTextureRef& background : Scene.GameBackgrounds) background.reset();
  Scene.BackgroundType = 0;
  InitTexturesBreakGameStates();
}

void LoadSparkTextures() {
  LoadPictureTextures({"textures/effect.tga", "textures/effect2.tga", "textures/effect3.tga",
                       "textures/effect4.tga"},
                      &Scene.SparkTextures[1]);
}

void InitTexturesBreakGameStates() {
  for (int n = 1; n <= 3; ++n) {
    Scene.StateTextures[n].reset();
    Scene.StateTexturesTried[n] = false;
  }
}

TResult FillEffectsQuad(std::int32_t alpha) {
  std::uint8_t* data = nullptr;
  const TResult r =
      Gpu.EffectsQuad ? Gpu.EffectsQuad->Lock(0, 4 * sizeof(TTexVertex), &data) : kResultFail;
  if (Failed(r)) return r;
  const std::uint32_t colour = ColorArgb(static_cast<std::uint32_t>(alpha), 255, 255, 255);
  TTexVertex corners[4];
  for (int k = 0; k < 4; ++k) {
    corners[k] = {kQuadCorners[k].X, kQuadCorners[k].Y, 0, 0, 0, -1, colour,
                  kQuadCorners[k].U, kQuadCorners[k].V};
  }
  std::memcpy(data, corners, sizeof corners);
  Gpu.EffectsQuad->Unlock();
  return kResultOk;
}

void FillFadeQuad(std::int32_t alpha) {
  struct TColouredVertex {
    float X, Y, Z;
    std::uint32_t Diffuse;
  };
  std::uint8_t* data = nullptr;
  if (!Gpu.FadeQuad || Failed(Gpu.FadeQuad->Lock(0, 4 * sizeof(TColouredVertex), &data))) return;
  const std::uint32_t colour = ColorArgb(static_cast<std::uint32_t>(alpha), 0, 0, 0);
  TColouredVertex corners[4];
  for (int k = 0; k < 4; ++k) corners[k] = {kQuadCorners[k].X, kQuadCorners[k].Y, 0, colour};
  std::memcpy(data, corners, sizeof corners);
  Gpu.FadeQuad->Unlock();
}

void DrawGameBackground(int gameType) {
  TTextureRef& background = Scene.GameBackgrounds[gameType];
  if (Scene.BackgroundType != gameType) {
    for (TTextureRef& other : Scene.GameBackgrounds) {
      if (&other != &background) other.reset();
    }
    // Tried once: a picture that cannot be loaded is named once and its quad drawn plain.
    if (!background) {
      LoadPictureTextures({kGameBackgrounds[gameType - 1].Bitmap}, &background);
    }
    Scene.BackgroundType = gameType;
  }
  TRenderDevice& device = *Gpu.Device;
  device.SetTexture(0, background);
  device.SetTextureStageState(0, TTextureStageState::ColorOp, TopSelectArg1);
  device.SetTextureStageState(0, TTextureStageState::ColorArg1, TaTexture);
  DrawQuadStrip(Gpu.PictureQuad, sizeof(TTexVertex), kFvfTextured, AtGlassCentre(36, 26.25F, 5.0F));
  device.SetTexture(0, nullptr);
}

void DrawGlassBricks(bool moving) {
  for (int row = 1; row <= kGlassRows; ++row) {
    for (int col = 1; col <= kGlassCols; ++col) {
      const TGlassCell& cell = Cell(row, col);
      if (cell.Empty == 0 && BrickMoves(row, col) == moving) DrawBrick(*cell.Brick);
    }
  }
}

void DrawFlyingRows() {
  for (TFlyingRow& slot : GameState.FlyingRows) {
    if (slot[1] == nullptr) continue;
    for (std::unique_ptr<TBrick>& brick : slot) DrawBrick(*brick);
  }
}

TResult DrawSparks() {
  TRenderDevice& device = *Gpu.Device;
  device.SetTransform(TTransformState::World, MatrixIdentity());
  device.SetRenderState(TRenderState::Lighting, 0);
  device.SetStreamSource(0, Gpu.EffectsQuad, sizeof(TTexVertex));
  device.SetVertexShader(kFvfTextured);
  device.SetRenderState(TRenderState::AlphaBlendEnable, 1);
  device.SetRenderState(TRenderState::SrcBlend, BlendSrcAlpha);
  device.SetRenderState(TRenderState::DestBlend, BlendInvSrcAlpha);
  device.SetTexture(0, Scene.SparkTextures[GameState.GameType]);
  for (const TSpark* s = GameState.Sparks.get(); s != nullptr; s = s->Next.get()) {
    if (const TResult r = FillEffectsQuad(s->Life); Failed(r)) return r;
    device.SetTransform(TTransformState::World, MatrixTranslation(s->X, s->Y, 0));
    device.DrawPrimitive(PtTriangleStrip, 0, 2);
  }
  device.SetTexture(0, nullptr);
  device.SetRenderState(TRenderState::AlphaBlendEnable, 0);
  return kResultOk;
}

void DrawFadeOverlay() {
  TRenderDevice& device = *Gpu.Device;
  FillFadeQuad(GameState.FadeAlpha);
  device.SetRenderState(TRenderState::Lighting, 0);
  device.SetRenderState(TRenderState::AlphaBlendEnable, 1);
  device.SetRenderState(TRenderState::SrcBlend, BlendSrcAlpha);
  device.SetRenderState(TRenderState::DestBlend, BlendInvSrcAlpha);
  DrawQuadStrip(Gpu.FadeQuad, 16, kFvfColored, AtGlassCentre(26, 20, -3.0F));
  device.SetRenderState(TRenderState::AlphaBlendEnable, 0);
  device.SetRenderState(TRenderState::Lighting, 1);
}

void SwingBanner() {
  Scene.SwingAngle +=
      static_cast<float>(Scene.SwingDir) * static_cast<float>(GameState.FrameDelta) * kSwingStep;
  if (std::fabs(Scene.SwingAngle) > kSwingLimit) {
    Scene.SwingAngle = static_cast<float>(Scene.SwingDir) * kSwingLimit;
    Scene.SwingDir = -Scene.SwingDir;
  }
}

// Banner n, loaded when it is first shown.
const TTextureRef& StateBanner(int n) {
  TTextureRef& banner = Scene.StateTextures[n];
  if (banner || Scene.StateTexturesTried[n]) return banner;
  Scene.StateTexturesTried[n] = true;
  if (n == 2) {
    try {
      LoadPauseBanner(ShownKey(ActionKeys, TAction::Pause), &banner);
    } catch (const InOutError& e) {
      TellDrawnPlain(e.what());
    }
  } else {
    LoadPictureTextures({n == 1 ? "textures/gameover.bmp" : "textures/abortgame.bmp"}, &banner);
  }
  return banner;
}

void DrawStateBanner(int n) {
  TRenderDevice& device = *Gpu.Device;
  const TMatrix swing = MatrixRotationY(Scene.SwingAngle);
  SwingBanner();
  device.SetRenderState(TRenderState::Lighting, 0);
  device.SetTexture(0, StateBanner(n));
  device.SetTextureStageState(0, TTextureStageState::ColorOp, TopModulate);
  device.SetMaterial(BrickMaterial);
  // In front of the glass: wider than the glass, the banner would otherwise pass behind the front
  // pillars of the frame, which cut it in three.
  device.SetRenderState(TRenderState::ZEnable, 0);
  DrawQuadStrip(Gpu.PictureQuad, sizeof(TTexVertex), kFvfTextured,
                MatrixScaling(14, 2.5925925F, 1) * swing *
                    MatrixTranslation(GlassCentreX, GlassCentreY, -1.0F));
  device.SetRenderState(TRenderState::ZEnable, 1);
  device.SetTexture(0, nullptr);
}

void SetSceneRenderStates(bool specular) {
  TRenderDevice& device = *Gpu.Device;
  device.SetRenderState(TRenderState::CullMode, CullCounterClockwise);
  device.SetRenderState(TRenderState::Lighting, 1);
  device.SetRenderState(TRenderState::ShadeMode, ShadeGouraud);
  device.SetRenderState(TRenderState::FillMode, FillSolid);
  device.SetRenderState(TRenderState::DitherEnable, 1);
  device.SetRenderState(TRenderState::SpecularEnable, specular ? 1 : 0);
  device.SetRenderState(TRenderState::ZEnable, 1);
}

TResult DrawGameScene() {
  TRenderDevice& device = *Gpu.Device;
  const TGameState& g = GameState;
  SetSceneRenderStates(true);
  device.SetRenderState(TRenderState::NormalizeNormals, 1);

  // What stays from one frame to the next comes first, as the device's layer: the background,
  // the glass frame, the bricks at rest and the texts beside the glass change only when a figure
  // lands, a row goes or a second passes. The rest is drawn on top of it, the score first: it
  // counts up for many frames after each row cleared. The frame's glow is added only to the
  // background, which is behind everything: the texts beside the glass and the figures inside it
  // never overlap it, and the bricks at rest no text.
  device.BeginLayer();
  DrawGameBackground(g.GameType);
  // The frame glows: added to what is behind it, without the lamp in front of the glass.
  device.LightEnable(4, false);
  device.SetRenderState(TRenderState::AlphaBlendEnable, 1);
  device.SetRenderState(TRenderState::SrcBlend, BlendOne);
  device.SetRenderState(TRenderState::DestBlend, BlendOne);
  DrawModel(*(g.GameType % 2 == 1 ? Scene.GlassFrameA : Scene.GlassFrameB));
  device.SetRenderState(TRenderState::AlphaBlendEnable, 0);
  device.LightEnable(4, true);
  DrawGlassBricks(false);
  DrawHudTexts();
  if (Scene.ReplayMark) DrawReplayMark();
  device.EndLayer();
  DrawHudScore();

  // Opaque and depth tested like the rest of the stack, the moving bricks may come later.
  DrawGlassBricks(true);
  if (g.GameOver == 0) {
    DrawFigure(*g.CurFigure);
    DrawFigure(*g.NextFigure);
  }
  DrawFlyingRows();
  if (g.Sparks) {
    if (const TResult r = DrawSparks(); Failed(r)) return r;
  }
  if (g.GameOver != 0) {
    DrawStateBanner(1);
  } else if (g.Paused != 0) {
    DrawStateBanner(2);
  } else if (g.AbortAsked != 0) {
    DrawStateBanner(3);
  }
  DrawMessage();
  // Last, so that the whole picture darkens together: drawn earlier, the near quad's depth would
  // hide the banner and the message at once.
  if (g.InputLocked != 0) DrawFadeOverlay();
  return kResultOk;
}

}  // namespace vz
