// The game screen: camera and lights (set up with the device), the shared brick material, the two
// glass frames, the game-screen pictures, and DrawGameScene, which draws one frame of it.
#pragma once

#include <initializer_list>
#include <memory>

#include "platform/Checked.h"
#include "platform/RenderDevice.h"
#include "platform/TextureLoader.h"
#include "render/Camera.h"
#include "render/Model.h"

namespace vz {

// White, shiny: every brick and picture label is drawn with it.
extern TMaterial BrickMaterial;

// The game-screen state that lives for the whole run.
struct TSceneState {
  std::unique_ptr<TModel> GlassFrameA;              // "Classic" and "Special"
  std::unique_ptr<TModel> GlassFrameB;              // "Advanced" and "Crazy"
  CheckedArray<TTextureRef, 1, 4> GameBackgrounds;  // by game type
  int BackgroundType = 0;                           // whose background is loaded; 0 none
  CheckedArray<TTextureRef, 1, 4> SparkTextures;    // by game type
  CheckedArray<TTextureRef, 1, 3> StateTextures;    // 1 game over, 2 pause, 3 abort
  CheckedArray<bool, 1, 3> StateTexturesTried{};    // whether each banner's load was tried
  float SwingAngle = 0;                             // the state picture's rocking, radians
  std::int32_t SwingDir = 1;
  // The model slot every brick is drawn with: 0 low, 1 medium, 2 high quality (the settings and
  // the options page set it).
  std::uint8_t BrickQuality = 1;
  // A replay is being watched: the game screen carries a small mark saying so.
  bool ReplayMark = false;
};

extern TSceneState Scene;

// Converts the JPEG backgrounds to bitmaps beside them where the bitmap is missing.
void ConvertPictures();
// The menu's background as it is drawn: the bitmap ConvertPictures makes from its JPEG.
inline constexpr const char* kMenuBackgroundBitmap = "textures/background.bmp";

// Loads picture files into consecutive textures, keyed with colorKey (kNoColorKey: none). A file
// that cannot be loaded leaves its texture empty, so its quad is drawn plain; the file is named on
// standard error and in the debug log.
void LoadPictureTextures(std::initializer_list<const char*> files, TTextureRef* textures,
                         TColor colorKey = kNoColorKey);
// The material of bricks and labels.
void InitBrickMaterial();
// The two glass frames from model slots 3 and 4, 3 % wider and 2 % shorter, just behind the glass.
void CreateGlassFrames();
// Releases the game backgrounds and the banners, at start-up, when the device is made again and
// while the menu shows. Each background is a large picture: only the one of the game type being
// drawn is kept, loaded when that type is first drawn.
void ForgetGamePictures();
// Release and load the sparks' pictures.
void LoadSparkTextures();
// Releases the banners over an ended, paused or aborted game: each is loaded when it is first
// shown. One that cannot be loaded is named then, once, and its quad drawn plain.
void InitTexturesBreakGameStates();
// Write the quads' four corners with the given opacity. The effects quad's failure to lock comes
// back (the caller ends the run with it); the fade quad's is ignored.
TResult FillEffectsQuad(std::int32_t alpha);
void FillFadeQuad(std::int32_t alpha);

// The states every scene starts its frame with: counter-clockwise culling, lighting, Gouraud
// shading, solid fill, dithering, depth test; specular highlights on or off.
void SetSceneRenderStates(bool specular);

// Draws the game screen of one frame. A failure to write the effects quad stops the frame's
// drawing there and comes back.
TResult DrawGameScene();
void DrawGameBackground(int gameType);
// The settled bricks of the glass that stand still, or those that move (BrickMoves).
void DrawGlassBricks(bool moving);
void DrawFlyingRows();
TResult DrawSparks();
// The black fade over the whole view, at GameState.FadeAlpha.
void DrawFadeOverlay();
// The picture of a stopped game (1 game over, 2 pause, 3 abort), rocking gently.
void DrawStateBanner(int n);
// Advances the rocking of the state picture by FrameDelta.
void SwingBanner();

}  // namespace vz
