// Shader programs for this folder's OpenGL code: building one from its two shaders' sources, and
// the picture pass, which draws one texture over a rectangle of the window. The render device shows
// each finished frame with it, and the window's canvas the picture shown before the device exists.
// Everything here runs with the context current.
#pragma once

#include <string>

#include "GlApi.h"
#include "platform/Viewport.h"

namespace vz {

// Compiles and links a program from its two shaders' sources; 0, with the reason in *error, when
// it fails.
GLuint LinkProgram(const std::string& vertexSource, const std::string& fragmentSource,
                   std::string* error);

// Which texel row a picture's texture holds at v = 0: a frame that OpenGL drew has its bottom row
// there, a picture composed in memory and uploaded as it lies its top row.
enum class TRowOrder { BottomFirst, TopFirst };

// One texture drawn over a rectangle of the bound framebuffer, through a sampler of the pass's own
// that clamps at the edges. Its OpenGL objects live as long as it does.
class TPicturePass {
 public:
  TPicturePass() = default;
  ~TPicturePass();
  TPicturePass(const TPicturePass&) = delete;
  TPicturePass& operator=(const TPicturePass&) = delete;

  // Makes the pass for textures of `rows`. False, with the reason in *error, when its program does
  // not build.
  bool Make(TRowOrder rows, std::string* error);
  // Draws `texture` over `area`, sampled with `filter` (GL_NEAREST or GL_LINEAR), without depth
  // test, blending or culling. Texture unit 0 must be the active one (as OpenGL starts). Leaves
  // the pass's program, vertex array and sampler bound, `texture` on unit 0 and `area` as the
  // viewport.
  void Draw(GLuint texture, const TViewport& area, GLint filter) const;

 private:
  GLuint program_ = 0, vao_ = 0, sampler_ = 0;
};

}  // namespace vz
