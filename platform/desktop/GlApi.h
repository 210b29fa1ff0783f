// The OpenGL this backend draws with: OpenGL 3.3 core, its functions loaded by libepoxy. The GL
// device, the picture pass and the canvas are one source for every backend; what differs between
// OpenGL 3.3 and WebGL 2 is here, and the build includes the backend's own copy of this header.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/RenderDevice.h"
#include "platform/gl/GlTexelFormat.h"

namespace vz {

// The first lines of every shader: the language's version (and, where it needs one, precision).
inline constexpr const char* kGlslHeader = "#version 330 core\n";

// A vertex's ARGB colour is read as it lies (bytes B, G, R, A): OpenGL fetches it in that order.
inline constexpr GLint kVertexColorSize = GL_BGRA;
inline constexpr bool kShaderSwapsRedBlue = false;

// A frame's colour storage: unsized, with the texels given blue first, so that the driver keeps
// them in the window's own order and showing a frame needs no conversion of its pixels.
inline constexpr TGlTexelFormat kFrameColorFormat = {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE};

inline TGlTexelFormat GlTexelFormat(TFormat format) {
  switch (format) {
    case FormatA8R8G8B8:
      return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case FormatA4R4G4B4:
      return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case FormatA1R5G5B5:
      return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    default:
      return {0, 0, 0};
  }
}

// The texels as GlTexelFormat hands them to OpenGL: here the device's own bytes.
inline std::span<const std::uint8_t> TexelsForGl(TFormat /*format*/,
                                                 std::span<const std::uint8_t> texels,
                                                 std::vector<std::uint8_t>& /*scratch*/) {
  return texels;
}

// Reads level 0 of the bound 2D texture (width x height texels of `format`) into `texels`.
inline void ReadBoundTexture(TFormat format, int /*width*/, int /*height*/,
                             std::span<std::uint8_t> texels) {
  const TGlTexelFormat f = GlTexelFormat(format);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, f.format, f.type, texels.data());
}

// Fills `buffer` with a mesh's indices. The device's vertex-array object keeps the element-buffer
// binding (the buffer is bound there when drawn), so it is filled through another target.
inline void UploadIndices(GLuint buffer, GLsizeiptr bytes, const void* indices) {
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
  glBufferData(GL_COPY_WRITE_BUFFER, bytes, indices, GL_STATIC_DRAW);
}

inline void ClearDepth(float depth) { glClearDepth(depth); }

}  // namespace vz
