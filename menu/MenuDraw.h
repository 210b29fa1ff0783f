// The menu screen: drawn into the same 3D scene as the game, with its camera. A background
// picture, the title swaying at the top, and the page: picture labels in a column (the selected
// one grows and brightens, every one swings gently, a spinning brick stands beside the selected
// one), the options' values, or text over a translucent green panel. Textures, quads, the brick
// and the animation state live for the whole run.
#pragma once

#include <array>
#include <memory>

#include "game/Figure.h"
#include "platform/Checked.h"
#include "platform/RenderDevice.h"

namespace vz {

// The menu's pictures, by what shows them: the background (every page), the title (the pages of
// labels), and each page's labels (the options page's with their values).
enum TMenuPictureSet {
  SetBackground,
  SetTitle,
  SetMainLabels,
  SetOptionLabels,
  SetTypeLabels,
  kMenuPictureSets
};

struct TMenuGraphics {
  TVertexBufferRef PanelQuad;  // the translucent green square behind text pages
  CheckedArray<TTextureRef, 1, 5> MainPictures, OptionPictures, TypePictures;
  CheckedArray<TTextureRef, 1, 6> ValuePictures;  // cw, ccw, low, medium, high, stripe
  TTextureRef TitleTexture, BackgroundTexture;
  // The pictures above are held only while the menu shows, each set loaded when it is first
  // drawn; Held[set] is set once its load was tried, so that a missing file is named once.
  std::array<bool, kMenuPictureSets> Held{};
  std::unique_ptr<TBrick> MenuBrick;
  // Each label row swings about its vertical axis.
  CheckedArray<float, 1, 5> WobbleAngle{};
  CheckedArray<float, 1, 5> WobbleDir = [] {
    CheckedArray<float, 1, 5> d;
    for (int i = 1; i <= 5; ++i) d[i] = i % 2 == 1 ? -1.0F : 1.0F;
    return d;
  }();
  float TitleOrbit = 0;
  float TitleTiltX = 0, TitleTiltY = 0, TitleTiltZ = 0;
  float TitleDirX = 1, TitleDirY = 1, TitleDirZ = 1;
};

extern TMenuGraphics MenuGraphics;

// Creates and fills PanelQuad on the current device.
TResult InitPanelQuad();
// Begins reading the pictures of the menu's first screen beside the main thread
// (ReadPicturesAhead), for LoadMenuPictures to take.
void ReadMenuPicturesAhead();
// Release and load the menu's first screen: the main page's labels, the title and the
// background. The other pages' pictures are released, to be loaded when they are first drawn.
void LoadMenuPictures();
// Lets the menu's pictures go while a game fills the screen; the menu's next frame loads them
// again.
void ForgetMenuPictures();
// The spinning brick beside the selected label, at the glass centre.
void CreateMenuBrick();
// Releases every menu texture, both quads and the brick.
void FreeMenu();

// Draws the menu screen of one frame.
void DrawMenu();
// The menu's background picture alone. Both load the menu's pictures first if they were let go.
void DrawBackground();
// Per-frame animation steps (run by the menu frame).
void AnimateTitle();
void SpinMenuBrick();
// The translucent green panel behind text pages: a square of this side, centred on the glass
// centre.
inline constexpr float kPanelSide = 21;
inline constexpr float kPanelHalfWidth = kPanelSide / 2;
void DrawPanel();

// Where the slider mark of a volume row stands (dx from the glass centre).
float SliderMarkX(int volume, bool selected);

}  // namespace vz
