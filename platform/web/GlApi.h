// The OpenGL this backend draws with: WebGL 2 (OpenGL ES 3.0) through emscripten. The GL device,
// the picture pass and the canvas are one source for every backend; what differs from OpenGL 3.3
// is here: the shading language's version line and precision, no BGRA pixel or vertex formats
// (the red and blue bytes are swapped on the CPU or in the shader), no glGetTexImage (a texture
// is read through a framebuffer) and glClearDepthf for glClearDepth.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/RenderDevice.h"
#include "platform/gl/GlTexelFormat.h"

namespace vz {

inline constexpr const char* kGlslHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// A vertex's ARGB colour (bytes B, G, R, A) arrives as R, G, B, A = B, G, R, A: the shader swaps.
inline constexpr GLint kVertexColorSize = 4;
inline constexpr bool kShaderSwapsRedBlue = true;

inline constexpr TGlTexelFormat kFrameColorFormat = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};

// WebGL 2 keeps every texture as R, G, B, A bytes; the device offers A8R8G8B8 only here.
inline TGlTexelFormat GlTexelFormat(TFormat format) {
  if (format == FormatA8R8G8B8) return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
  return {0, 0, 0};
}

// B, G, R, A texels to R, G, B, A and back: the same swap both ways.
inline void SwapRedBlue(std::span<std::uint8_t> texels) {
  for (std::size_t i = 0; i + 3 < texels.size(); i += 4) std::swap(texels[i], texels[i + 2]);
}

inline std::span<const std::uint8_t> TexelsForGl(TFormat /*format*/,
                                                 std::span<const std::uint8_t> texels,
                                                 std::vector<std::uint8_t>& scratch) {
  scratch.assign(texels.begin(), texels.end());
  SwapRedBlue(scratch);
  return scratch;
}

// Reads level 0 of the bound 2D texture through a framebuffer of its own.
inline void ReadBoundTexture(TFormat /*format*/, int width, int height,
                             std::span<std::uint8_t> texels) {
  GLint texture = 0, framebuffer = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  GLuint reader = 0;
  glGenFramebuffers(1, &reader);
  glBindFramebuffer(GL_FRAMEBUFFER, reader);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         static_cast<GLuint>(texture), 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  glDeleteFramebuffers(1, &reader);
  SwapRedBlue(texels);
}

// Fills `buffer` with a mesh's indices. WebGL fixes a buffer's kind at its first binding, so an
// index buffer is filled as one, outside the device's vertex-array object (whose element-buffer
// binding stays as it was).
inline void UploadIndices(GLuint buffer, GLsizeiptr bytes, const void* indices) {
  GLint vertexArray = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
  glBindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, indices, GL_STATIC_DRAW);
  glBindVertexArray(static_cast<GLuint>(vertexArray));
}

inline void ClearDepth(float depth) { glClearDepthf(depth); }

}  // namespace vz
