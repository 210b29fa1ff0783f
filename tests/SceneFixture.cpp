/*
 * Brings up the global renderer state on a headless context, draws the game scene and takes it all
 * down again. The constructor opens the context, moves into the game folder, creates the device
 * and then loads the content; a step that fails there leaves its text in error_, and drawing needs
 * that to be empty. Gpu, Models, Scene, the user folder and the current directory are shared by
 * the whole process, so two fixtures must not live at once.
 */
#include "tests/SceneFixture.h"

#include <unistd.h>

#include <filesystem>

#include "app/DeviceResources.h"
#include "font/Font.h"
#include "menu/MenuDraw.h"
#include "platform/GlDevice.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "render/Display.h"
#include "render/Gpu.h"
#include "render/ModelLoader.h"
#include "scene/BrickTextures.h"
#include "scene/GameScene.h"

namespace vz::test {

namespace fs = std::filesystem;

TSceneFixture::TSceneFixture(const std::string& gameDir, int width, int height) {
  gl_ = THeadlessGl::Open(width, height, &error_);
  if (!gl_) return;
  oldDir_ = fs::current_path().string();
  // Stands outside the try, so a missing game folder throws from the constructor instead of
  // filling error_.
  fs::current_path(gameDir);
  userDir_ = (fs::temp_directory_path() / ("vz_scene_" + std::to_string(::getpid()))).string();
  fs::create_directories(userDir_);
  SetUserDir(userDir_);
  Gpu = TGpu{};
  Gpu.Device = TGlDevice::Create(gl_->Context(), width, height, &error_);
  if (!Gpu.Device) return;
  Gpu.TextureFormat = ChooseTextureFormat(true);
  Models = TModelStore{};
  try {
    ConvertPictures();
    if (Failed(CreateModelBuffers()) || Failed(CreateQuadBuffers())) {
      error_ = "no vertex buffers";
      return;
    }
    FillEffectsQuad(190);
    InitModels();
    SetupLights();
    InitBrickTextures();
    InitTexturesBreakGameStates();
    SetAllMatrices();
    CreateGlassFrames();
    InitBrickMaterial();
    ForgetGamePictures();
    LoadSparkTextures();
    InitPictureQuad();
    InitGlyphQuad();
    LoadFonts();
  } catch (const std::exception& e) {
    error_ = e.what();
  }
}

TSceneFixture::~TSceneFixture() {
  // Runs while gl_ still holds the context, because members are destroyed only after this body.
  ReleaseAll();
  Scene = TSceneState{};
  SetUserDir("");
  if (!userDir_.empty()) fs::remove_all(userDir_);
  // oldDir_ stays empty when no context was opened, and then the directory was never changed.
  if (!oldDir_.empty()) fs::current_path(oldDir_);
}

void TSceneFixture::DrawFrame() {
  TRenderDevice& device = *Gpu.Device;
  device.Clear(0x000555A5U, 1.0F);
  device.BeginScene();
  DrawGameScene();
  device.EndScene();
  device.Present();
}

TImage TSceneFixture::Shoot(const std::string& png) {
  DrawFrame();
  TImage image = Gpu.Device->ReadPresentedFrame();
  if (!png.empty()) SavePng(image, png);
  return image;
}

}  // namespace vz::test
