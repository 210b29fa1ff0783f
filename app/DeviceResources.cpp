/*
 * Empties the shared references to textures and vertex buffers before letting go of the device
 * they belong to, then frees the sparks and the audio.
 */
#include "app/DeviceResources.h"

#include "audio/AudioStartup.h"
#include "font/Font.h"
#include "game/Sparks.h"
#include "menu/MenuDraw.h"
#include "render/Gpu.h"
#include "render/ModelLoader.h"
#include "scene/BrickTextures.h"
#include "scene/GameScene.h"

namespace vz {

// Can run twice, at a fatal error and again at shutdown, so each step must tolerate resources
// already released.
void ReleaseAll() {
  for (TTextureRef& t : BrickTextures) t.reset();
  for (TDescription& d : Models.ModelDescriptions) d.Texture.reset();
  for (TTextureRef& t : Scene.StateTextures) t.reset();
  FreeMenu();
  FreeFonts();
  Gpu.ModelVertices.reset();
  Gpu.TexModelVertices.reset();
  for (TTextureRef& t : Scene.GameBackgrounds) t.reset();
  for (TTextureRef& t : Scene.SparkTextures) t.reset();
  Gpu.EffectsQuad.reset();
  Gpu.FadeQuad.reset();
  Gpu.Device.reset();
  FreeSparks();
  ReleaseAudio();
}

}  // namespace vz
