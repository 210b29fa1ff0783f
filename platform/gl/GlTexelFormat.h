// How the texels of a device format travel to and from OpenGL: the texture's internal format and
// the pixel format and type of the texels handed over; all zero for a format the device does not
// offer. Each backend's GlApi.h includes it after its OpenGL header and says which formats it has.
#pragma once

namespace vz {

struct TGlTexelFormat {
  GLint internal;
  GLenum format, type;
};

}  // namespace vz
