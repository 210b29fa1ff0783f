// The game scene on a headless OpenGL device with the shipped content, set up as start-up does:
// for the pixel tests and the drawing benchmark.
#pragma once

#include <memory>
#include <string>

#include "platform/GlContext.h"
#include "platform/RenderDevice.h"

namespace vz::test {

class TSceneFixture {
 public:
  // Opens a headless context, enters the game folder, makes the device and loads the scene's
  // models and pictures. Check Error() for what went wrong (empty when all is well).
  TSceneFixture(const std::string& gameDir, int width = 704, int height = 528);
  ~TSceneFixture();
  TSceneFixture(const TSceneFixture&) = delete;
  TSceneFixture& operator=(const TSceneFixture&) = delete;

  const std::string& Error() const { return error_; }
  // Draws one frame of the game scene and presents it.
  void DrawFrame();
  // DrawFrame, then the picture, also written to `png` when that is not empty.
  TImage Shoot(const std::string& png = "");

 private:
  std::unique_ptr<THeadlessGl> gl_;
  std::string oldDir_, userDir_, error_;
};

}  // namespace vz::test
