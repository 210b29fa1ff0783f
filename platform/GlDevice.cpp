/*
 * Draws a fixed-function style pipeline with OpenGL, using one shader program for lighting and one
 * texture stage. The setters only record state in state_; DrawPrimitive checks it, ApplyPipeline
 * sends all of it to OpenGL, and the draw lands in an offscreen framebuffer. Present copies that
 * picture to a second framebuffer and scales it from there to the window, and ReadPresentedFrame
 * reads the second one. Buffers and textures share the alive_ flag with the device, so one that
 * outlives it makes no more OpenGL calls. The context has to be current throughout.
 */
#include "platform/GlDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/Viewport.h"

namespace vz {

namespace {

// ---- The shader program -------------------------------------------------------------------------

// The shader's light arrays (kMaxLights in its text) hold every light that can be on at once.
static_assert(TRenderDevice::kMaxActiveLights == 8);

// Lighting follows the fixed-function model: every vector in camera space, the viewer at the
// origin (local viewer). A point light beyond its range adds nothing, not even ambient. The
// depth the projection maps to 0..w is moved to OpenGL's -w..w.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTexCoord;

const int kMaxLights = 8;
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform bool uLighting;
uniform bool uNormalize;
uniform bool uSpecularEnable;
uniform bool uHasColor;
uniform vec4 uMaterialDiffuse;
uniform vec3 uMaterialAmbient;
uniform vec3 uMaterialSpecular;
uniform vec3 uMaterialEmissive;
uniform float uMaterialPower;
uniform vec3 uGlobalAmbient;
uniform int uLightCount;
uniform int uLightIsPoint[kMaxLights];
uniform vec3 uLightVector[kMaxLights];  // point: position; directional: towards the light
uniform vec3 uLightDiffuse[kMaxLights];
uniform vec3 uLightSpecular[kMaxLights];
uniform vec3 uLightAmbient[kMaxLights];
uniform float uLightRange[kMaxLights];
uniform vec3 uLightAttenuation[kMaxLights];

out vec4 vDiffuse;
out vec3 vSpecular;
out vec2 vTexCoord;

void main() {
  vec4 eye = uWorldView * vec4(aPosition, 1.0);
  vec4 clip = uProjection * eye;
  gl_Position = vec4(clip.xy, 2.0 * clip.z - clip.w, clip.w);
  vTexCoord = aTexCoord;
  vSpecular = vec3(0.0);
  if (!uLighting) {
    vDiffuse = uHasColor ? aColor : vec4(1.0);
    return;
  }
  vec4 cd = uHasColor ? aColor : uMaterialDiffuse;
  vec3 n = uNormalMatrix * aNormal;
  if (uNormalize && dot(n, n) > 0.0) n = normalize(n);
  vec3 toViewer = dot(eye.xyz, eye.xyz) > 0.0 ? normalize(-eye.xyz) : vec3(0.0, 0.0, -1.0);
  vec3 ambient = vec3(0.0);
  vec3 diffuse = vec3(0.0);
  vec3 specular = vec3(0.0);
  for (int i = 0; i < uLightCount; ++i) {
    vec3 l = uLightVector[i];
    float attenuation = 1.0;
    if (uLightIsPoint[i] != 0) {
      vec3 d = uLightVector[i] - eye.xyz;
      float dist = length(d);
      if (dist > uLightRange[i]) continue;
      l = dist > 0.0 ? d / dist : vec3(0.0);
      float denominator = dot(uLightAttenuation[i], vec3(1.0, dist, dist * dist));
      attenuation = denominator > 0.0 ? 1.0 / denominator : 1.0;
    }
    ambient += attenuation * uLightAmbient[i];
    float nl = dot(n, l);
    if (nl > 0.0) {
      diffuse += attenuation * nl * uLightDiffuse[i];
      if (uSpecularEnable) {
        float nh = dot(n, normalize(toViewer + l));
        if (nh > 0.0) specular += attenuation * pow(nh, uMaterialPower) * uLightSpecular[i];
      }
    }
  }
  vec3 lit = uMaterialEmissive + uMaterialAmbient * (uGlobalAmbient + ambient) + cd.rgb * diffuse;
  vDiffuse = vec4(clamp(lit, 0.0, 1.0), cd.a);
  vSpecular = clamp(uMaterialSpecular * specular, 0.0, 1.0);
}
)";

// Texture stage 0. Operations: 1 disable, 2 select argument 1, 3 select argument 2, 4 modulate;
// arguments: 0 diffuse, 1 current (the diffuse colour on stage 0), 2 texture.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 vDiffuse;
in vec3 vSpecular;
in vec2 vTexCoord;

uniform sampler2D uTexture;
uniform bool uStageOff;
uniform bool uSpecularEnable;
uniform int uColorOp;
uniform int uColorArg1;
uniform int uColorArg2;
uniform int uAlphaOp;
uniform int uAlphaArg1;
uniform int uAlphaArg2;

out vec4 fragColor;

vec4 Argument(int arg, vec4 texel) { return arg == 2 ? texel : vDiffuse; }

vec4 Operation(int op, vec4 arg1, vec4 arg2) {
  if (op == 2) return arg1;
  if (op == 3) return arg2;
  if (op == 4) return arg1 * arg2;
  return vDiffuse;
}

void main() {
  vec4 color = vDiffuse;
  if (!uStageOff) {
    vec4 texel = texture(uTexture, vTexCoord);
    color.rgb = Operation(uColorOp, Argument(uColorArg1, texel), Argument(uColorArg2, texel)).rgb;
    color.a = Operation(uAlphaOp, Argument(uAlphaArg1, texel), Argument(uAlphaArg2, texel)).a;
  }
  if (uSpecularEnable) color.rgb = min(color.rgb + vSpecular, vec3(1.0));
  fragColor = color;
}
)";

// The uniforms, in the order of TGl::Uniform.
constexpr const char* kUniformNames[] = {
    "uWorldView",        "uProjection",       "uNormalMatrix",     "uLighting",
    "uNormalize",        "uSpecularEnable",   "uHasColor",         "uMaterialDiffuse",
    "uMaterialAmbient",  "uMaterialSpecular", "uMaterialEmissive", "uMaterialPower",
    "uGlobalAmbient",    "uLightCount",       "uLightIsPoint",     "uLightVector",
    "uLightDiffuse",     "uLightSpecular",    "uLightAmbient",     "uLightRange",
    "uLightAttenuation", "uTexture",          "uStageOff",         "uColorOp",
    "uColorArg1",        "uColorArg2",        "uAlphaOp",          "uAlphaArg1",
    "uAlphaArg2"};

// Returns the shader's name, or 0 with the compiler's log in *error. OpenGL never gives 0 to a
// shader, so callers can test the result directly. A log longer than the buffer is cut short but
// still ends in a null character.
GLuint CompileShader(GLenum kind, const char* source, std::string* error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    *error = std::string("shader does not compile: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// ---- Formats ------------------------------------------------------------------------------------

struct TGlTexelFormat {
  // How OpenGL stores the texels; format and type below describe them as they lie in our memory.
  GLint internal;
  GLenum format, type;
};

// The packed _REV types read each texel as one whole integer with alpha in its top bits, so the
// 32-bit texel 0xFF102030 gives alpha FF, red 10, green 20 and blue 30 whatever the machine's byte
// order. An internal format of 0 marks a format the device does not take; SupportsTextureFormat
// tests for it, and CreateTexture asks that before it makes a texture.
TGlTexelFormat GlTexelFormat(TFormat format) {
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

// Values without a case of their own, not just the one for "one", become GL_ONE.
GLenum GlBlend(std::uint32_t blend) {
  switch (blend) {
    case BlendZero:
      return GL_ZERO;
    case BlendSrcColor:
      return GL_SRC_COLOR;
    case BlendInvSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case BlendSrcAlpha:
      return GL_SRC_ALPHA;
    case BlendInvSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case BlendDestAlpha:
      return GL_DST_ALPHA;
    case BlendInvDestAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case BlendDestColor:
      return GL_DST_COLOR;
    case BlendInvDestColor:
      return GL_ONE_MINUS_DST_COLOR;
    default:
      return GL_ONE;
  }
}

// ---- Resources ----------------------------------------------------------------------------------

class TGlVertexBuffer final : public TVertexBuffer {
 public:
  // Allocates the full storage at once from the base class's bytes, because Upload only overwrites
  // parts of it and cannot make it grow. The buffer stays bound afterwards, which does no harm as
  // DrawPrimitive binds the one it needs.
  TGlVertexBuffer(std::uint32_t length, std::uint32_t fvf, std::shared_ptr<bool> alive)
      : TVertexBuffer(length, fvf), alive_(std::move(alive)) {
    glGenBuffers(1, &name_);
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    glBufferData(GL_ARRAY_BUFFER, length, Bytes().data(), GL_DYNAMIC_DRAW);
  }
  // Once the device is gone the context may be gone too, so the name is then left alone.
  ~TGlVertexBuffer() override {
    if (*alive_) glDeleteBuffers(1, &name_);
  }
  TGlVertexBuffer(const TGlVertexBuffer&) = delete;
  TGlVertexBuffer& operator=(const TGlVertexBuffer&) = delete;

  GLuint Name() const { return name_; }

 protected:
  // Copies one byte range of the memory copy to the same place in OpenGL's buffer. The range has
  // to lie within the length given at construction.
  void Upload(std::uint32_t offset, std::uint32_t size) override {
    if (!*alive_) return;
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    glBufferSubData(GL_ARRAY_BUFFER, offset, size, Bytes().data() + offset);
  }

 private:
  std::shared_ptr<bool> alive_;
  GLuint name_ = 0;
};

// Texel rows are uploaded tightly packed, row 0 first, so row 0 is t = 0 (the device's v = 0).
class TGlTexture final : public TTexture {
 public:
  // Makes a texture with a single level. Limiting the levels to 0 makes it complete without
  // mipmaps; with the default limit a mipmapping filter would find levels missing.
  TGlTexture(int width, int height, TFormat format, std::shared_ptr<bool> alive)
      : TTexture(width, height, format), alive_(std::move(alive)) {
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const TGlTexelFormat f = GlTexelFormat(format);
    // Rows follow each other without padding. Three 16-bit texels take 6 bytes, but with OpenGL's
    // default alignment of 4 it would step 8 and skew each row after the first.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, f.internal, width, height, 0, f.format, f.type, Bytes().data());
  }
  ~TGlTexture() override {
    if (*alive_) glDeleteTextures(1, &name_);
  }
  TGlTexture(const TGlTexture&) = delete;
  TGlTexture& operator=(const TGlTexture&) = delete;

  GLuint Name() const { return name_; }

 protected:
  // Sends the whole picture again into the storage the constructor made; size and format stay as
  // they were.
  void Upload() override {
    if (!*alive_) return;
    const TGlTexelFormat f = GlTexelFormat(Format());
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Width(), Height(), f.format, f.type, Bytes().data());
  }

 private:
  std::shared_ptr<bool> alive_;
  GLuint name_ = 0;
};

// ---- Matrices and vectors -----------------------------------------------------------------------

// The inverse of the upper 3 x 3 of m, row-major; all zero when m is singular there. Normals
// transform with the inverse transpose of the row-vector matrix, which in OpenGL's column-vector
// terms is this inverse.
std::array<float, 9> InverseUpper3x3(const TMatrix& m) {
  const float a = m._11, b = m._12, c = m._13;
  const float d = m._21, e = m._22, f = m._23;
  const float g = m._31, h = m._32, i = m._33;
  // The cofactors of the first row serve twice: they give the determinant here and, scaled, the
  // first column of the result. For a uniform scale of 2, co11 is 4 and det is 8, so the first
  // element becomes 4 / 8 = 0.5.
  const float co11 = e * i - f * h, co12 = f * g - d * i, co13 = d * h - e * g;
  const float det = a * co11 + b * co12 + c * co13;
  // A matrix that flattens an axis has no inverse. Zeros turn the normals into zero vectors, which
  // the shader takes care not to normalize, so only ambient and emissive light remain.
  if (det == 0) return {};
  const float s = 1 / det;
  return {co11 * s, (c * h - b * i) * s, (b * f - c * e) * s,
          co12 * s, (a * i - c * g) * s, (c * d - a * f) * s,
          co13 * s, (b * g - a * h) * s, (a * e - b * d) * s};
}

// Multiplies the row vector by the upper three rows only. The fourth row holds the translation,
// which must not bend a direction.
TVector3 TransformDirection(TVector3 v, const TMatrix& m) {
  return {v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
          v.x * m._13 + v.y * m._23 + v.z * m._33};
}

// A zero vector comes back unchanged instead of being divided by zero.
TVector3 Normalized(TVector3 v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return len > 0 ? TVector3{v.x / len, v.y / len, v.z / len} : v;
}

// Clears OpenGL's error flags, so that the next glGetError speaks of what follows.
void ForgetGlErrors() {
  // Several flags can be set at once and each call clears one. The bound ends the loop even if the
  // context reports errors without end, as a lost one can.
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

// Appends red, green and blue without alpha, tightly packed as glUniform3fv reads them.
void SetColor3(std::vector<float>& out, const TColorValue& c) {
  out.insert(out.end(), {c.r, c.g, c.b});
}

}  // namespace

// ---- The device ---------------------------------------------------------------------------------

struct TGlDevice::TGl {
  // Indexes both kUniformNames and the uniforms array, so a new entry needs its name at the same
  // position there.
  enum Uniform {
    WorldView,
    Projection,
    NormalMatrix,
    Lighting,
    Normalize,
    SpecularEnable,
    HasColor,
    MaterialDiffuse,
    MaterialAmbient,
    MaterialSpecular,
    MaterialEmissive,
    MaterialPower,
    GlobalAmbient,
    LightCount,
    LightIsPoint,
    LightVector,
    LightDiffuse,
    LightSpecular,
    LightAmbient,
    LightRange,
    LightAttenuation,
    Texture,
    StageOff,
    ColorOp,
    ColorArg1,
    ColorArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    UniformCount
  };
  // Compares the counts only; the order has to be kept by hand.
  static_assert(std::size(kUniformNames) == UniformCount);

  // A name of 0 means not made yet. The glDelete calls ignore 0, so the destructor can also clean
  // up after an Init that stopped halfway.
  GLuint program = 0;
  GLint uniforms[UniformCount] = {};
  GLuint vao = 0;
  GLuint sampler = 0;
  GLuint white = 0;  // 1 x 1 opaque white, bound when the stage has no texture
  // The back buffer (colour and depth) and the copy of the last presented frame.
  GLuint drawFramebuffer = 0, drawColor = 0, drawDepth = 0;
  GLuint shownFramebuffer = 0, shownColor = 0;

  GLint At(Uniform u) const { return uniforms[u]; }
};

// Makes no OpenGL calls; the objects come from Init, which can report failure.
TGlDevice::TGlDevice(TGlContext& context, int width, int height)
    : context_(context),
      width_(width),
      height_(height),
      gl_(std::make_unique<TGl>()),
      alive_(std::make_shared<bool>(true)) {}

// Returns a device that is ready to draw, or null with the reason in *error. If Init fails, the
// unique_ptr destroys the half-made device and its destructor frees what exists so far.
std::unique_ptr<TGlDevice> TGlDevice::Create(TGlContext& context, int width, int height,
                                             std::string* error) {
  if (width < 1 || height < 1) {
    *error = "the back buffer has no pixels";
    return nullptr;
  }
  std::unique_ptr<TGlDevice> device(new TGlDevice(context, width, height));
  if (!device->Init(error)) return nullptr;
  return device;
}

// Builds the program and the fixed objects, and leaves the program, vertex array, sampler and draw
// framebuffer bound. Later calls rely on this: ApplyPipeline sets uniforms without selecting the
// program again, so other code on this context must put these bindings back if it changes them.
bool TGlDevice::Init(std::string* error) {
  TGl& gl = *gl_;
  const GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader, error);
  // The second shader is compiled only if the first succeeded, so *error keeps the message of the
  // one that failed.
  const GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  gl.program = glCreateProgram();
  glAttachShader(gl.program, vs);
  glAttachShader(gl.program, fs);
  glLinkProgram(gl.program);
  // The linked program no longer needs the shader objects; while attached they are only marked,
  // and they go when the program is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(gl.program, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[1024] = {};
    glGetProgramInfoLog(gl.program, sizeof log, nullptr, log);
    *error = std::string("shader program does not link: ") + log;
    return false;
  }
  for (int u = 0; u < TGl::UniformCount; ++u) {
    // A uniform the shader compiler dropped gets location -1, and glUniform calls silently ignore
    // that.
    gl.uniforms[u] = glGetUniformLocation(gl.program, kUniformNames[u]);
  }
  glUseProgram(gl.program);
  // The shader reads texture unit 0, the same unit that gets the sampler below and the texture in
  // ApplyPipeline.
  glUniform1i(gl.At(TGl::Texture), 0);

  // A core profile context draws nothing without a vertex array bound. One is enough, since
  // DrawPrimitive sets up the attributes anew each time.
  glGenVertexArrays(1, &gl.vao);
  glBindVertexArray(gl.vao);

  // A bound sampler overrides the textures' own filter and wrap settings, so stage settings apply
  // to whichever texture is bound and need not be stored in each one.
  glGenSamplers(1, &gl.sampler);
  glSamplerParameteri(gl.sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(gl.sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindSampler(0, gl.sampler);

  const std::uint32_t white = 0xFFFFFFFFU;
  glGenTextures(1, &gl.white);
  glBindTexture(GL_TEXTURE_2D, gl.white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);

  // Leaves the new framebuffer bound, which the completeness checks and the depth attachment below
  // depend on.
  auto makeColor = [this](GLuint* framebuffer, GLuint* color) {
    glGenFramebuffers(1, framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
    glGenRenderbuffers(1, color);
    glBindRenderbuffer(GL_RENDERBUFFER, *color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *color);
  };
  makeColor(&gl.shownFramebuffer, &gl.shownColor);
  // Has to be asked now, as the next makeColor binds the other framebuffer. Drawing's framebuffer
  // is made second so that it is the one left bound.
  const bool shownComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  makeColor(&gl.drawFramebuffer, &gl.drawColor);
  glGenRenderbuffers(1, &gl.drawDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, gl.drawDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl.drawDepth);
  if (!shownComplete || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    *error = "the back buffer cannot be made";
    return false;
  }
  glViewport(0, 0, width_, height_);
  // Lets a surface drawn again at exactly the same depth pass; OpenGL's default, GL_LESS, would
  // reject it.
  glDepthFunc(GL_LEQUAL);
  // Error flags stay set until they are read, so one question covers all the calls above.
  if (glGetError() != GL_NO_ERROR) {
    *error = "OpenGL refuses to set up the device";
    return false;
  }
  return true;
}

// The context must still be current here. The flag drops last: resources released by the state
// reset still see it true and delete their names, while those the caller still holds will find it
// false later.
TGlDevice::~TGlDevice() {
  // Bound resources go first, while they can still free their OpenGL objects.
  state_ = TDeviceState();
  TGl& gl = *gl_;
  glDeleteFramebuffers(1, &gl.drawFramebuffer);
  glDeleteFramebuffers(1, &gl.shownFramebuffer);
  const GLuint renderbuffers[] = {gl.drawColor, gl.drawDepth, gl.shownColor};
  glDeleteRenderbuffers(3, renderbuffers);
  glDeleteTextures(1, &gl.white);
  glDeleteSamplers(1, &gl.sampler);
  glDeleteVertexArrays(1, &gl.vao);
  glDeleteProgram(gl.program);
  *alive_ = false;
}

bool TGlDevice::SupportsTextureFormat(TFormat format) const {
  return GlTexelFormat(format).internal != 0;
}

TResult TGlDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t fvf,
                                      TVertexBufferRef* buffer) {
  // Lets go of the caller's old buffer first, so the reference is empty after each kind of
  // failure.
  buffer->reset();
  // A layout of size 0 describes no vertex that could be drawn.
  if (length == 0 || VertexLayout(fvf).Size == 0) return kResultInvalidCall;
  ForgetGlErrors();
  *buffer = std::make_shared<TGlVertexBuffer>(length, fvf, alive_);
  // Only a lack of memory counts as failure here. The comma expression empties the reference
  // before it yields the result, so the caller never gets a buffer without storage.
  return glGetError() == GL_OUT_OF_MEMORY ? (buffer->reset(), kResultOutOfMemory) : kResultOk;
}

// Each OpenGL error is reported as an invalid call. A side beyond the driver's largest texture
// size, for instance, passes the first test but makes glTexImage2D raise an error, and the
// reference is emptied again.
TResult TGlDevice::CreateTexture(int width, int height, TFormat format, TTextureRef* texture) {
  texture->reset();
  if (width < 1 || height < 1 || !SupportsTextureFormat(format)) return kResultInvalidCall;
  ForgetGlErrors();
  *texture = std::make_shared<TGlTexture>(width, height, format, alive_);
  return glGetError() == GL_NO_ERROR ? kResultOk : (texture->reset(), kResultInvalidCall);
}

TResult TGlDevice::SetTexture(std::uint32_t stage, const TTextureRef& texture) {
  // Refuses textures of another class, which is what makes the unchecked cast in ApplyPipeline
  // valid. Null passes, since a stage may be without a texture.
  if (texture && !dynamic_cast<const TGlTexture*>(texture.get())) return kResultInvalidCall;
  return state_.SetTexture(stage, texture);
}

TResult TGlDevice::SetStreamSource(std::uint32_t stream, const TVertexBufferRef& buffer,
                                   std::uint32_t stride) {
  // The same guard for buffers: DrawPrimitive casts the stream's buffer without checking.
  if (buffer && !dynamic_cast<const TGlVertexBuffer*>(buffer.get())) return kResultInvalidCall;
  return state_.SetStreamSource(stream, buffer, stride);
}

// Clears the offscreen picture, not the window. Depth 1 is the far end, as the vertex shader's
// 0..w ends up as 0..1 in the depth buffer.
void TGlDevice::Clear(TColor color, float z) {
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->drawFramebuffer);
  // glClear obeys the write masks, so both are opened first.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(
      static_cast<float>(ColorRed(color)) / 255, static_cast<float>(ColorGreen(color)) / 255,
      static_cast<float>(ColorBlue(color)) / 255, static_cast<float>(ColorAlpha(color)) / 255);
  glClearDepth(z);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Keeps an unscaled copy before it touches the window, because a window's back buffer is undefined
// after the swap and the draw framebuffer is soon overwritten by the next frame.
// ReadPresentedFrame depends on that copy.
TResult TGlDevice::Present() {
  TGl& gl = *gl_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.drawFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl.shownFramebuffer);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // The window may have any shape (resized, full screen, a high-density screen's pixels): the
  // frame keeps its proportions, with black bars where the window has room to spare.
  int windowWidth = 0, windowHeight = 0;
  context_.DrawableSize(&windowWidth, &windowHeight);
  const TViewport fit = FitViewport(width_, height_, windowWidth, windowHeight);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.shownFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Paints the whole window black first, so the bars do not show remains of older frames.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBlitFramebuffer(0, 0, width_, height_, fit.X, fit.Y, fit.X + fit.Width, fit.Y + fit.Height,
                    GL_COLOR_BUFFER_BIT, GL_LINEAR);
  context_.SwapBuffers();
  // Binds both reading and drawing back to the offscreen picture; without this the next draws
  // would go to the window.
  glBindFramebuffer(GL_FRAMEBUFFER, gl.drawFramebuffer);
  presented_ = true;
  return kResultOk;
}

// Returns the last presented frame at the device's own size, without bars or scaling, or an empty
// image before the first Present. What was drawn since then is not in it.
TImage TGlDevice::ReadPresentedFrame() {
  if (!presented_) return {};
  TImage image;
  image.Width = width_;
  image.Height = height_;
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->shownFramebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // DrawPrimitive does not bind a framebuffer, so the usual one has to be restored here.
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->drawFramebuffer);
  image.Rgba.resize(bottomUp.size());
  for (int y = 0; y < height_; ++y) {
    // OpenGL delivers the bottom row first and the image wants the top one first. With a height of
    // 480, image row 0 comes from row 479 and row 479 from row 0.
    const auto from = bottomUp.begin() + static_cast<std::ptrdiff_t>(row) * (height_ - 1 - y);
    std::copy(from, from + static_cast<std::ptrdiff_t>(row),
              image.Rgba.begin() + static_cast<std::ptrdiff_t>(row) * y);
  }
  return image;
}

// Translates the complete recorded state for each draw instead of tracking changes, so nothing
// left from an earlier draw can linger. It expects the program and sampler that Init bound.
void TGlDevice::ApplyPipeline() {
  const TPipelineState& s = state_.Pipeline();
  const TGl& gl = *gl_;

  if (s.IsOn(TRenderState::ZEnable)) {
    glEnable(GL_DEPTH_TEST);
  } else {
    // With the test disabled OpenGL writes no depth either, so such a draw leaves the depth buffer
    // as it was.
    glDisable(GL_DEPTH_TEST);
  }
  if (s.IsOn(TRenderState::AlphaBlendEnable)) {
    glEnable(GL_BLEND);
    glBlendFunc(GlBlend(s.Get(TRenderState::SrcBlend)), GlBlend(s.Get(TRenderState::DestBlend)));
  } else {
    glDisable(GL_BLEND);
  }
  // Counter-clockwise culling removes what runs counter-clockwise on screen: clockwise is front.
  const std::uint32_t cull = s.Get(TRenderState::CullMode);
  if (cull == CullNone) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glFrontFace(cull == CullCounterClockwise ? GL_CW : GL_CCW);
    glCullFace(GL_BACK);
  }

  // Vectors are rows here, so the matrix applied first stands on the left: world, then view.
  const TMatrix worldView = s.World * s.View;
  // Sent without transposing. Our rows become OpenGL's columns, which is just the change from row
  // vectors to the shader's column vectors; the translation in the fourth row lands in the fourth
  // column.
  glUniformMatrix4fv(gl.At(TGl::WorldView), 1, GL_FALSE, &worldView._11);
  glUniformMatrix4fv(gl.At(TGl::Projection), 1, GL_FALSE, &s.Projection._11);
  const std::array<float, 9> normalMatrix = InverseUpper3x3(worldView);
  // Transposed on the way, unlike the two above, because this matrix is already in column-vector
  // form and only its storage is row by row.
  glUniformMatrix3fv(gl.At(TGl::NormalMatrix), 1, GL_TRUE, normalMatrix.data());

  const TVertexLayout layout = VertexLayout(s.Fvf);
  const bool specular = s.IsOn(TRenderState::SpecularEnable);
  glUniform1i(gl.At(TGl::Lighting), s.IsOn(TRenderState::Lighting));
  glUniform1i(gl.At(TGl::Normalize), s.IsOn(TRenderState::NormalizeNormals));
  glUniform1i(gl.At(TGl::SpecularEnable), specular);
  // A negative offset means the vertex format has no colour; the shader then takes the material's
  // diffuse colour, or white when lighting is off.
  glUniform1i(gl.At(TGl::HasColor), layout.Diffuse >= 0);

  const TMaterial& m = s.Material;
  glUniform4f(gl.At(TGl::MaterialDiffuse), m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a);
  glUniform3f(gl.At(TGl::MaterialAmbient), m.Ambient.r, m.Ambient.g, m.Ambient.b);
  glUniform3f(gl.At(TGl::MaterialSpecular), m.Specular.r, m.Specular.g, m.Specular.b);
  glUniform3f(gl.At(TGl::MaterialEmissive), m.Emissive.r, m.Emissive.g, m.Emissive.b);
  glUniform1f(gl.At(TGl::MaterialPower), m.Power);
  // A packed colour with 0 to 255 per channel becomes 0 to 1, so a red of 51 gives 0.2. Alpha is
  // not used.
  const TColor ambient = s.Get(TRenderState::Ambient);
  glUniform3f(gl.At(TGl::GlobalAmbient), static_cast<float>(ColorRed(ambient)) / 255,
              static_cast<float>(ColorGreen(ambient)) / 255,
              static_cast<float>(ColorBlue(ambient)) / 255);

  // Parallel arrays: entry i of each belongs to the same light, with three floats per vector or
  // colour. The shader's arrays have eight places, so the list must not be longer.
  std::vector<GLint> isPoint;
  std::vector<float> vectors, diffuse, speculars, ambients, ranges, attenuations;
  for (const TLight& light : s.EnabledLights()) {
    const bool point = light.Type == LightPoint;
    isPoint.push_back(point);
    // Lights are given in world space, so only the view matrix applies, not the world matrix used
    // for vertices. A position takes the view's translation along, a direction does not.
    TVector3 v = point ? TransformPoint(light.Position, s.View)
                       : Normalized(TransformDirection(light.Direction, s.View));
    // The light's direction is the way it shines, but the shader wants the way towards it: light
    // falling along (0, -1, 0) is sent as (0, 1, 0).
    if (!point) v = {-v.x, -v.y, -v.z};
    vectors.insert(vectors.end(), {v.x, v.y, v.z});
    SetColor3(diffuse, light.Diffuse);
    SetColor3(speculars, light.Specular);
    SetColor3(ambients, light.Ambient);
    ranges.push_back(light.Range);
    attenuations.insert(attenuations.end(),
                        {light.Attenuation0, light.Attenuation1, light.Attenuation2});
  }
  const auto count = static_cast<GLsizei>(isPoint.size());
  glUniform1i(gl.At(TGl::LightCount), count);
  // With no lights the arrays keep old values, which is harmless because the shader's loop runs up
  // to the count.
  if (count > 0) {
    glUniform1iv(gl.At(TGl::LightIsPoint), count, isPoint.data());
    glUniform3fv(gl.At(TGl::LightVector), count, vectors.data());
    glUniform3fv(gl.At(TGl::LightDiffuse), count, diffuse.data());
    glUniform3fv(gl.At(TGl::LightSpecular), count, speculars.data());
    glUniform3fv(gl.At(TGl::LightAmbient), count, ambients.data());
    glUniform1fv(gl.At(TGl::LightRange), count, ranges.data());
    glUniform3fv(gl.At(TGl::LightAttenuation), count, attenuations.data());
  }

  // A stage whose first colour argument is a texture it does not have is not processed: it
  // passes the diffuse colour and alpha on. Any other use of the missing texture reads white.
  const std::uint32_t colorOp = s.Get(TTextureStageState::ColorOp);
  const auto* texture = static_cast<const TGlTexture*>(state_.Texture().get());
  // Modulating a missing texture in argument 1 switches the stage off. Selecting argument 2 never
  // reads argument 1, so that stage stays on.
  const bool stageOff =
      colorOp == TopDisable ||
      (!texture && s.Get(TTextureStageState::ColorArg1) == TaTexture && colorOp != TopSelectArg2);
  glUniform1i(gl.At(TGl::StageOff), stageOff);
  // Operations and arguments go over as plain numbers; the shader compares them with literals such
  // as 2, 3 and 4, so the state's constants must keep matching those.
  glUniform1i(gl.At(TGl::ColorOp), static_cast<GLint>(colorOp));
  glUniform1i(gl.At(TGl::ColorArg1), static_cast<GLint>(s.Get(TTextureStageState::ColorArg1)));
  glUniform1i(gl.At(TGl::ColorArg2), static_cast<GLint>(s.Get(TTextureStageState::ColorArg2)));
  glUniform1i(gl.At(TGl::AlphaOp), static_cast<GLint>(s.Get(TTextureStageState::AlphaOp)));
  glUniform1i(gl.At(TGl::AlphaArg1), static_cast<GLint>(s.Get(TTextureStageState::AlphaArg1)));
  glUniform1i(gl.At(TGl::AlphaArg2), static_cast<GLint>(s.Get(TTextureStageState::AlphaArg2)));
  glActiveTexture(GL_TEXTURE0);
  // White has 1 in each channel, so modulating by a missing texture leaves the other argument
  // unchanged.
  glBindTexture(GL_TEXTURE_2D, texture ? texture->Name() : gl.white);
  // Everything but point sampling becomes linear, and neither choice uses mipmaps, as the textures
  // have one level.
  auto filter = [](std::uint32_t f) { return f == TexfPoint ? GL_NEAREST : GL_LINEAR; };
  glSamplerParameteri(gl.sampler, GL_TEXTURE_MAG_FILTER,
                      filter(s.Get(TTextureStageState::MagFilter)));
  glSamplerParameteri(gl.sampler, GL_TEXTURE_MIN_FILTER,
                      filter(s.Get(TTextureStageState::MinFilter)));
}

// Draws count primitives from the recorded stream. The check comes first, so a refused draw
// changes no OpenGL state, and the code below uses the stream without testing it again.
TResult TGlDevice::DrawPrimitive(TPrimitiveType type, std::uint32_t startVertex,
                                 std::uint32_t count) {
  const TResult check = state_.CheckDraw(type, startVertex, count);
  if (Failed(check)) return check;
  ApplyPipeline();

  const TPipelineState& s = state_.Pipeline();
  const TVertexLayout layout = VertexLayout(s.Fvf);
  const auto stride = static_cast<GLsizei>(s.Stride);
  // Must come before the attribute pointers, since glVertexAttribPointer remembers the buffer
  // bound at the time of the call.
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<const TGlVertexBuffer&>(*state_.Stream()).Name());
  // With a buffer bound, the pointer argument is a byte offset into it, hence the cast. A negative
  // offset marks a part the format lacks; its array is switched off so that the constant set
  // further down is read instead.
  auto attribute = [stride](GLuint index, int offset, GLint size, GLenum kind, GLboolean norm) {
    if (offset < 0) {
      glDisableVertexAttribArray(index);
      return;
    }
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, kind, norm, stride,
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
  };
  attribute(0, 0, 3, GL_FLOAT, GL_FALSE);
  attribute(1, layout.Normal, 3, GL_FLOAT, GL_FALSE);
  // The size GL_BGRA reads the bytes as blue, green, red, alpha, the order in which a
  // little-endian machine stores a packed colour with alpha on top. OpenGL accepts it only with
  // normalizing on, which also maps 255 to 1.
  attribute(2, layout.Diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
  attribute(3, layout.TexCoord, 2, GL_FLOAT, GL_FALSE);
  // What a format lacks reads as a zero normal, opaque white and (0, 0).
  if (layout.Normal < 0) glVertexAttrib3f(1, 0, 0, 0);
  if (layout.Diffuse < 0) glVertexAttrib4f(2, 1, 1, 1, 1);
  if (layout.TexCoord < 0) glVertexAttrib2f(3, 0, 0);

  // OpenGL wants vertices where count is in primitives: two triangles take 6 vertices as a list
  // but 4 as a strip. Types other than the strip are drawn as a list.
  glDrawArrays(type == PtTriangleStrip ? GL_TRIANGLE_STRIP : GL_TRIANGLES,
               static_cast<GLint>(startVertex),
               static_cast<GLsizei>(PrimitiveVertexCount(type, count)));
  return kResultOk;
}

}  // namespace vz
