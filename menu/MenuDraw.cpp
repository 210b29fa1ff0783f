/*
 * Draws the pages of the menu and keeps the pictures, panel and spinning brick they need. DrawMenu
 * is the entry for a frame: it sets the render states, draws the background, then the page named
 * by MenuState.MenuPage, and last the fade. Picture sets load on first use and stay until
 * ForgetMenuPictures, so a page can be drawn without loading it beforehand. Drawing also moves the
 * animation on: DrawLabel steps the selection's size and brightness in MenuState and the row's
 * swing in MenuGraphics, so each label should be drawn once a frame. The quads and the menu brick
 * must exist before the pages that use them are drawn.
 */
#include "menu/MenuDraw.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "audio/Music.h"
#include "audio/Sound.h"
#include "font/Font.h"
#include "game/ActionKeys.h"
#include "game/GameState.h"
#include "menu/Menu.h"
#include "platform/TextureLoader.h"
#include "render/Gpu.h"
#include "render/ModelLoader.h"
#include "scene/GameScene.h"
#include "scene/ModelDraw.h"

namespace vz {

TMenuGraphics MenuGraphics;

namespace {

// A grown label is 1.1 times the resting width, and kBright is twice kDim. DrawLabel moves between
// these ends and clamps to them.
constexpr float kDegree = std::numbers::pi_v<float> / 180;
constexpr float kLabelWidth = 10.5F, kLabelGrown = 11.55F, kLabelAspect = 5.4F;
constexpr std::int32_t kDim = 101, kBright = 202;

TRenderDevice& Device() { return *Gpu.Device; }

TMatrix At(float dx, float dy, float z) {
  return MatrixTranslation(GlassCentreX + dx, GlassCentreY + dy, z);
}

void SetAmbientGrey(std::int32_t level) {
  const auto g = static_cast<std::uint32_t>(level);
  Device().SetRenderState(TRenderState::Ambient, ColorArgb(0, g, g, g));
}

// Draws the shared picture quad, stretched and placed by world. Blending and texture stages are
// the caller's to set beforehand; the texture is unbound afterwards so that it does not stay bound
// for the next draw.
void DrawQuad(const TTextureRef& texture, const TMatrix& world) {
  TRenderDevice& device = Device();
  device.SetTexture(0, texture);
  device.SetStreamSource(0, Gpu.PictureQuad, sizeof(TTexVertex));
  device.SetVertexShader(kFvfTextured);
  device.SetTransform(TTransformState::World, world);
  device.DrawPrimitive(PtTriangleStrip, 0, 2);
  device.SetTexture(0, nullptr);
}

// Moves the menu brick to a place, keeping its spin.
void DrawMenuBrickAt(float dx, float dy, float z) {
  // The fourth row of World holds the translation, so writing only that row leaves the rotation
  // built up by SpinMenuBrick alone. There is one brick for all places: each call moves it and
  // draws it again.
  TBrick& brick = *MenuGraphics.MenuBrick;
  brick.World._41 = GlassCentreX + dx;
  brick.World._42 = GlassCentreY + dy;
  brick.World._43 = z;
  DrawBrick(brick);
}

// Swings an angle to and fro at 0.01 degree per millisecond, so a 100 ms frame moves it by 1
// degree. dir must be +1 or -1, as it also gives the sign of the bound.
void Swing(float& angle, float& dir, float bound) {
  angle += dir * 0.01F * kDegree * static_cast<float>(GameState.FrameDelta);
  if (std::fabs(angle) > bound) {
    // Put exactly on the bound before turning round; left beyond it, the angle could still be
    // outside after the next, shorter frame and flip direction again.
    angle = bound * dir;
    dir = -dir;
  }
}

// The pictures of a set, a group at a time: visit(files, the texture of the first, colour key),
// the group's files filling the textures from that one on.
template <typename Visit>
void VisitMenuPictures(TMenuPictureSet set, Visit visit) {
  // The one list of files, targets and colour keys, shared by loading and reading ahead so the two
  // cannot disagree. A group fills consecutive elements, so the order of the files is the order of
  // the rows on the page.
  TMenuGraphics& mg = MenuGraphics;
  switch (set) {
    case SetBackground:
      visit({kMenuBackgroundBitmap}, &mg.BackgroundTexture, kNoColorKey);
      break;
    case SetTitle:
      visit({"textures/name.bmp"}, &mg.TitleTexture, kOpaqueWhiteKey);
      break;
    case SetMainLabels:
      visit({"textures/newgame.bmp", "textures/options.bmp", "textures/highscores.bmp",
             "textures/help.bmp", "textures/exit.bmp"},
            &mg.MainPictures[1], kNoColorKey);
      break;
    case SetOptionLabels:
      visit({"textures/sound.bmp", "textures/music.bmp", "textures/rotation.bmp",
             "textures/quality.bmp", "textures/return.bmp"},
            &mg.OptionPictures[1], kNoColorKey);
      // DrawOptionsPage picks these by index: 1 and 2 the turn direction, 3 to 5 the brick
      // quality, 6 the strip under the volume marks. Reordering the files changes which value is
      // shown.
      visit({"textures/cw.bmp", "textures/ccw.bmp", "textures/low.bmp", "textures/medium.bmp",
             "textures/high.bmp", "textures/stripe.bmp"},
            &mg.ValuePictures[1], kOpaqueWhiteKey);
      break;
    case SetTypeLabels:
      visit({"textures/plumix1.bmp", "textures/plumix2.bmp", "textures/plumix3.bmp",
             "textures/plumix4.bmp", "textures/return2.bmp"},
            &mg.TypePictures[1], kNoColorKey);
      break;
    default:
      break;
  }
}

// The sets of the menu's first screen.
constexpr TMenuPictureSet kFirstScreenSets[] = {SetMainLabels, SetTitle, SetBackground};

// Loads a set of the menu's pictures, unless its load was tried already.
void HoldMenuPictures(TMenuPictureSet set) {
  TMenuGraphics& mg = MenuGraphics;
  if (mg.Held[set]) return;
  // Marked before loading, so a picture that fails to load is not tried again on every frame. Only
  // ForgetMenuPictures opens the set for another try.
  mg.Held[set] = true;
  VisitMenuPictures(set, [](std::initializer_list<const char*> files, TTextureRef* first,
                            TColor colorKey) { LoadPictureTextures(files, first, colorKey); });
}

void DrawTitle() {
  HoldMenuPictures(SetTitle);
  TMenuGraphics& mg = MenuGraphics;
  TRenderDevice& device = Device();
  // Applied from left to right: the quad is sized and tilted about its own centre, then moved. The
  // orbit carries that centre round a circle of radius 1/3 about a point 7.9 above the glass
  // centre.
  const TMatrix world = MatrixScaling(20, 2.6F, 1) * MatrixRotationZ(mg.TitleTiltZ) *
                        MatrixRotationY(mg.TitleTiltY) * MatrixRotationX(mg.TitleTiltX) *
                        At(std::sin(mg.TitleOrbit) / 3, 7.9F + std::cos(mg.TitleOrbit) / 3, 0);
  // Colour and alpha come from the texture alone, so the ambient grey of the labels does not tint
  // the title. With both blend factors one, the picture is added to the background and its black
  // parts leave it unchanged.
  device.SetTextureStageState(0, TTextureStageState::ColorOp, TopSelectArg1);
  device.SetTextureStageState(0, TTextureStageState::ColorArg1, TaTexture);
  device.SetTextureStageState(0, TTextureStageState::AlphaOp, TopSelectArg1);
  device.SetTextureStageState(0, TTextureStageState::AlphaArg1, TaTexture);
  device.SetMaterial(BrickMaterial);
  device.SetRenderState(TRenderState::AlphaBlendEnable, 1);
  device.SetRenderState(TRenderState::SrcBlend, BlendOne);
  device.SetRenderState(TRenderState::DestBlend, BlendOne);
  DrawQuad(mg.TitleTexture, world);
  device.SetRenderState(TRenderState::AlphaBlendEnable, 0);
}

// The label of row i: its size and brightness follow the selection; returns the row's swing
// angle as it was before this frame's step (the row's value picture shares it).
float DrawLabel(int row, const TTextureRef& picture, float dx, float dy) {
  TMenuState& m = MenuState;
  const float delta = static_cast<float>(GameState.FrameDelta);
  float width = kLabelWidth;
  std::int32_t bright = kDim;
  // Growing from 10.5 to 11.55 at 0.014 per millisecond takes 75 ms. MenuReady is set only in the
  // frame that reaches the full width, and the clamp keeps a long frame from overshooting.
  if (row == m.MenuItem) {
    if (m.SelZoom < kLabelGrown) {
      m.SelZoom += 0.014F * delta;
      if (m.SelZoom >= kLabelGrown) {
        m.SelZoom = kLabelGrown;
        m.MenuReady = 1;
      }
    }
    width = m.SelZoom;
    if (m.SelBright < kBright) {
      // Brightness is a whole number, so the step is rounded: a 16 ms frame gives 6.4, hence 6,
      // and the way from 101 to 202 takes 17 such frames.
      m.SelBright =
          std::min(kBright, m.SelBright + static_cast<std::int32_t>(std::nearbyint(0.4 * delta)));
    }
    bright = m.SelBright;
  } else if (row == m.PrevItem) {
    // The item that lost the selection shrinks and dims at the same rates, down to the resting
    // values. Other rows use those values directly.
    if (m.PrevZoom > kLabelWidth) m.PrevZoom = std::max(kLabelWidth, m.PrevZoom - 0.014F * delta);
    width = m.PrevZoom;
    if (m.PrevBright > kDim) {
      m.PrevBright =
          std::max(kDim, m.PrevBright - static_cast<std::int32_t>(std::nearbyint(0.4 * delta)));
    }
    bright = m.PrevBright;
  }
  TMenuGraphics& mg = MenuGraphics;
  const float angle = mg.WobbleAngle[row];
  Swing(mg.WobbleAngle[row], mg.WobbleDir[row], 2 * kDegree);
  TRenderDevice& device = Device();
  device.SetTextureStageState(0, TTextureStageState::ColorOp, TopModulate);
  device.SetMaterial(BrickMaterial);
  SetAmbientGrey(bright);
  DrawQuad(picture,
           MatrixScaling(width, width / kLabelAspect, 1) * MatrixRotationY(angle) * At(dx, dy, 0));
  return angle;
}

void DrawItemPage(const CheckedArray<TTextureRef, 1, 5>& pictures) {
  DrawTitle();
  float rowY = 2.8F, brickY = 2.3F;
  for (int row = 1; row <= 5; ++row) {
    DrawLabel(row, pictures[row], 0, rowY);
    if (row == MenuState.MenuItem) {
      DrawMenuBrickAt(-8, brickY, 0);
      DrawMenuBrickAt(8, brickY, 0);
    }
    rowY -= 2.5F;
    brickY -= 2.5F;
  }
  // The last label may have left a brighter grey, so the resting level is put back for whatever is
  // drawn next.
  SetAmbientGrey(kDim);
}

void DrawOptionsPage() {
  HoldMenuPictures(SetOptionLabels);
  DrawTitle();
  const TMenuState& m = MenuState;
  TMenuGraphics& mg = MenuGraphics;
  TRenderDevice& device = Device();
  float rowY = 2.8F, brickY = 2.3F;
  for (int row = 1; row <= 5; ++row) {
    const float angle = DrawLabel(row, mg.OptionPictures[row], -5, rowY);
    const bool selected = row == m.MenuItem;
    if (selected) DrawMenuBrickAt(-12, brickY, 0);
    const TMatrix swing = MatrixRotationY(angle);
    if (row <= 2) {
      // The fixed sizes are the same formulas at the resting width: 10.5 / 1.3 = 8.076923 and 10.5
      // / 6.4 = 1.640625. Changing kLabelWidth or a divisor means changing them too. A row that
      // loses the selection takes them at once, while its label is still shrinking.
      const TMatrix scale = selected ? MatrixScaling(m.SelZoom / 1.3F, m.SelZoom / 6.4F, 1)
                                     : MatrixScaling(8.076923F, 1.640625F, 1);
      device.SetRenderState(TRenderState::AlphaBlendEnable, 1);
      device.SetRenderState(TRenderState::SrcBlend, BlendSrcAlpha);
      device.SetRenderState(TRenderState::DestBlend, BlendInvSrcAlpha);
      DrawQuad(mg.ValuePictures[6], scale * swing * At(7, rowY, 0));
      device.SetRenderState(TRenderState::SrcBlend, BlendOne);
      device.SetRenderState(TRenderState::DestBlend, BlendOne);
      // The mark on the strip is the menu brick again, drawn a little nearer than the selection
      // brick's plane with additive blending.
      DrawMenuBrickAt(SliderMarkX(row == 1 ? SoundEffects.Volume : Music.Volume, selected),
                      brickY + 0.05F, 0.25F);
      // The mark borrowed the only menu brick, so its position goes back to the left of this row.
      mg.MenuBrick->World._41 = GlassCentreX - 12;
      mg.MenuBrick->World._42 = GlassCentreY + brickY;
      mg.MenuBrick->World._43 = 0;
      device.SetRenderState(TRenderState::AlphaBlendEnable, 0);
    } else if (row <= 4) {
      // Row 3 shows picture 1 or 2. Row 4 shows 3 + BrickQuality, so the quality must be 0 to 2: a
      // 3 would show the volume strip and more would leave the array. Row 5 has no value.
      const int picture = row == 3 ? (GameState.TurnForward != 0 ? 1 : 2) : 3 + Scene.BrickQuality;
      const TMatrix scale = selected ? MatrixScaling(m.SelZoom / 2.6F, m.SelZoom / 5.4F, 1)
                                     : MatrixScaling(4.0384617F, 1.9444444F, 1);
      DrawQuad(mg.ValuePictures[picture], scale * swing * At(5.1F, rowY, 0));
    }
    rowY -= 2.5F;
    brickY -= 2.5F;
  }
  SetAmbientGrey(kDim);
}

void Text(int font, int size, const std::string& text, float dx, float dy) {
  DrawFontText(font, size, text, GlassCentreX + dx, GlassCentreY + dy, 0, 240);
}

void DrawCreditsPage() {
  Text(4, 10, "---------------------------", -10.3F, 6.7F);
  Text(4, 10, "---------------------------", -10.3F, -7.3F);
  DrawPanel();
  Text(2, 10, "Vexel Zuriz", -5, 8.7F);
  // The top half tells a newcomer how the game is played and what the menu pages hold.
  Text(4, 4, "How to play", -3, 5.6F);
  // The keys the player gave the actions, two lines a row; a long key name makes its line smaller.
  const std::array<std::string, 6> lines = HowToPlayLines(ActionKeys);
  float dy = 4.5F;
  // Takes the lines in pairs, left and right, so their number must stay even. The columns start
  // 10.5 apart and a line is fitted to 9.6, which keeps a gap between them.
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    for (const auto& [line, dx] : {std::pair{lines[i], -10.0F}, std::pair{lines[i + 1], 0.5F}}) {
      DrawFontText(1, FittedSize(line, 4, 9.6F), line, GlassCentreX + dx, GlassCentreY + dy, 0,
                   240);
    }
    dy -= 0.9F;
  }
  Text(4, 4, "Credits", -2, 1.2F);
  Text(4, 4, "Project management and programming:", -10, 0);
  Text(2, 4, "The Vexel Zuriz team", -7, -1);
  Text(4, 4, "Sound Effects:", -10, -2.2F);
  Text(2, 4, "Our sound and music generators", -7, -3.2F);
  Text(4, 4, "Art works and design:", -10, -4.4F);
  Text(2, 4, "Our picture, mesh and font generators", -7, -5.4F);
  Text(2, 7, "Press Esc to return", -7, -9);
}

}  // namespace

void DrawBackground() {
  HoldMenuPictures(SetBackground);
  Device().SetTextureStageState(0, TTextureStageState::ColorOp, TopSelectArg1);
  Device().SetTextureStageState(0, TTextureStageState::ColorArg1, TaTexture);
  // Placed at depth 5, while the labels and the title stand at 0.
  DrawQuad(MenuGraphics.BackgroundTexture, MatrixScaling(36, 26.25F, 1) * At(0, 0, 5));
}

float SliderMarkX(int volume, bool selected) {
  return selected ? 3.27F + 0.83F * static_cast<float>(volume)
                  : 3.67F + 0.758F * static_cast<float>(volume);
}

TResult InitPanelQuad() {
  // Three floats and a colour make 16 bytes, the stride DrawPanel passes; the field order must
  // match kFvfColored.
  struct TColouredVertex {
    float X, Y, Z;
    std::uint32_t Diffuse;
  };
  TVertexBufferRef& quad = MenuGraphics.PanelQuad;
  quad.reset();
  const TResult r = Device().CreateVertexBuffer(4 * sizeof(TColouredVertex), kFvfColored, &quad);
  if (Failed(r)) return r;
  // Alpha 127 of 255 lets about half of the background show through the panel.
  const std::uint32_t green = ColorArgb(127, 70, 155, 70);
  const TColouredVertex corners[4] = {{-0.5F, 0.5F, 0, green},
                                      {0.5F, 0.5F, 0, green},
                                      {-0.5F, -0.5F, 0, green},
                                      {0.5F, -0.5F, 0, green}};
  std::uint8_t* data = nullptr;
  if (Succeeded(quad->Lock(0, 0, &data))) {
    std::memcpy(data, corners, sizeof corners);
    quad->Unlock();
  }
  return kResultOk;
}

// Collects the files of the first screen with the colour keys their later load will use, and
// touches no texture. Sets outside kFirstScreenSets are read when their page is first drawn.
void ReadMenuPicturesAhead() {
  std::vector<TPictureAhead> pictures;
  for (TMenuPictureSet set : kFirstScreenSets) {
    VisitMenuPictures(set,
                      [&](std::initializer_list<const char*> files, TTextureRef*, TColor colorKey) {
                        for (const char* file : files) pictures.push_back({file, colorKey});
                      });
  }
  ReadPicturesAhead(std::move(pictures));
}

void LoadMenuPictures() {
  // Clears the Held marks first; otherwise HoldMenuPictures would skip every set already tried.
  ForgetMenuPictures();
  for (TMenuPictureSet set : kFirstScreenSets) HoldMenuPictures(set);
}

void ForgetMenuPictures() {
  TMenuGraphics& mg = MenuGraphics;
  for (auto* set : {&mg.MainPictures, &mg.OptionPictures, &mg.TypePictures}) {
    for (TTextureRef& t : *set) t.reset();
  }
  for (TTextureRef& t : mg.ValuePictures) t.reset();
  mg.TitleTexture.reset();
  mg.BackgroundTexture.reset();
  mg.Held = {};
}

void CreateMenuBrick() {
  // The brick wears picture 2. This position is only a start, since each draw sets its own.
  MenuGraphics.MenuBrick = std::make_unique<TBrick>(2, GlassCentreX, GlassCentreY, 0.0F);
}

void FreeMenu() {
  TMenuGraphics& mg = MenuGraphics;
  ForgetMenuPictures();
  mg.PanelQuad.reset();
  // This quad belongs to Gpu but is released here, so DrawQuad must not run after FreeMenu until
  // the quad is made again.
  Gpu.PictureQuad.reset();
  mg.MenuBrick.reset();
}

void AnimateTitle() {
  TMenuGraphics& mg = MenuGraphics;
  mg.TitleOrbit +=
      std::numbers::pi_v<float> / 360;  // half a degree a frame, whatever the frame's length
  // A full sweep from -12 to +12 degrees takes 2400 ms, and the 7 degree ones take 1400 ms, so the
  // tilts drift against each other.
  Swing(mg.TitleTiltX, mg.TitleDirX, 12 * kDegree);
  Swing(mg.TitleTiltY, mg.TitleDirY, 7 * kDegree);
  Swing(mg.TitleTiltZ, mg.TitleDirZ, 7 * kDegree);
}

void SpinMenuBrick() {
  if (!MenuGraphics.MenuBrick) return;
  TBrick& brick = *MenuGraphics.MenuBrick;
  // The new rotation stands on the left, so the brick turns about its own axis and its position is
  // kept; on the right it would circle the scene's origin. At 0.2 degree per millisecond a turn
  // takes 1800 ms.
  brick.World =
      MatrixRotationY(0.2F * kDegree * static_cast<float>(GameState.FrameDelta)) * brick.World;
}

void DrawPanel() {
  TRenderDevice& device = Device();
  // The panel's vertices carry a colour and no normal, so lighting is off while it is drawn and on
  // again afterwards for the lit models.
  device.SetRenderState(TRenderState::Lighting, 0);
  device.SetRenderState(TRenderState::AlphaBlendEnable, 1);
  device.SetRenderState(TRenderState::SrcBlend, BlendSrcAlpha);
  device.SetRenderState(TRenderState::DestBlend, BlendInvSrcAlpha);
  device.SetStreamSource(0, MenuGraphics.PanelQuad, 16);
  device.SetVertexShader(kFvfColored);
  device.SetTransform(TTransformState::World,
                      MatrixScaling(kPanelSide, kPanelSide, 1) * At(0, 0, 0));
  device.DrawPrimitive(PtTriangleStrip, 0, 2);
  device.SetRenderState(TRenderState::AlphaBlendEnable, 0);
  device.SetRenderState(TRenderState::Lighting, 1);
}

void DrawMenu() {
  TRenderDevice& device = Device();
  SetSceneRenderStates(false);
  device.SetTextureStageState(0, TTextureStageState::MagFilter, TexfLinear);
  device.SetTextureStageState(0, TTextureStageState::MinFilter, TexfLinear);
  // The background is the same every frame: the device may keep it and put it back.
  device.BeginLayer();
  // Keep anything that changes from frame to frame out of this layer, or an old picture of it
  // could be shown.
  DrawBackground();
  device.EndLayer();
  switch (MenuState.MenuPage) {
    case 0:
      HoldMenuPictures(SetMainLabels);
      DrawItemPage(MenuGraphics.MainPictures);
      break;
    case 1:
      DrawOptionsPage();
      break;
    case 2:
      DrawCreditsPage();
      break;
    case 3:
      DrawHighScorePage(MenuState.HighScoreView);
      break;
    // Serves PageGameType and also any value without a case of its own.
    default:
      HoldMenuPictures(SetTypeLabels);
      DrawItemPage(MenuGraphics.TypePictures);
      break;
  }
  // Drawn last so that the fade covers the whole page.
  if (GameState.InputLocked != 0) DrawFadeOverlay();
}

}  // namespace vz
