#include "platform/GlDevice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "GlApi.h"
#include "platform/Viewport.h"
#include "platform/gl/GlProgram.h"

namespace vz {

namespace {

// ---- Shader programs ----------------------------------------------------------------------------

// The shader's light arrays (kMaxLights in its text) hold every light that can be on at once.
static_assert(TRenderDevice::kMaxActiveLights == 8);

// The vertex stage, specialised by the definitions put before it (TProgramKey::Definitions):
// LIGHTING, HAS_COLOR, NORMALIZE, SPECULAR (0 or 1) and LIGHTS, one AddLight call per enabled
// light with its kind. The world-view matrix and the normals' matrix come with each instance.
//
// Lighting follows the fixed-function model: every vector in camera space, the viewer at the
// origin (local viewer). A point light beyond its range adds nothing, not even ambient. The
// depth the projection maps to 0..w is moved to OpenGL's -w..w.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTexCoord;
layout(location = 4) in mat4 aWorldView;
layout(location = 8) in mat3 aNormalMatrix;

const int kMaxLights = 8;
uniform mat4 uProjection;
uniform vec4 uMaterialDiffuse;
uniform vec3 uMaterialAmbient;
uniform vec3 uMaterialSpecular;
uniform vec3 uMaterialEmissive;
uniform float uMaterialPower;
uniform vec3 uGlobalAmbient;
uniform vec3 uLightVector[kMaxLights];  // point: position; directional: towards the light
uniform vec3 uLightDiffuse[kMaxLights];
uniform vec3 uLightSpecular[kMaxLights];
uniform vec3 uLightAmbient[kMaxLights];
uniform float uLightRange[kMaxLights];
uniform vec3 uLightAttenuation[kMaxLights];

out vec4 vDiffuse;
out vec3 vSpecular;
out vec2 vTexCoord;

vec3 ambient = vec3(0.0);
vec3 diffuse = vec3(0.0);
vec3 specular = vec3(0.0);

void AddLight(int i, bool point, vec3 eye, vec3 n, vec3 toViewer) {
  vec3 l = uLightVector[i];
  float attenuation = 1.0;
  if (point) {
    vec3 d = uLightVector[i] - eye;
    float dist = length(d);
    if (dist > uLightRange[i]) return;
    l = dist > 0.0 ? d / dist : vec3(0.0);
    float denominator = dot(uLightAttenuation[i], vec3(1.0, dist, dist * dist));
    attenuation = denominator > 0.0 ? 1.0 / denominator : 1.0;
  }
  ambient += attenuation * uLightAmbient[i];
  float nl = dot(n, l);
  if (nl > 0.0) {
    diffuse += attenuation * nl * uLightDiffuse[i];
#if SPECULAR
    float nh = dot(n, normalize(toViewer + l));
    if (nh > 0.0) specular += attenuation * pow(nh, uMaterialPower) * uLightSpecular[i];
#endif
  }
}

void main() {
  vec4 eye = aWorldView * vec4(aPosition, 1.0);
  vec4 clip = uProjection * eye;
  gl_Position = vec4(clip.xy, 2.0 * clip.z - clip.w, clip.w);
  vTexCoord = aTexCoord;
  vSpecular = vec3(0.0);
#if SWAP_RED_BLUE
  vec4 color = aColor.bgra;
#else
  vec4 color = aColor;
#endif
#if !LIGHTING
#if HAS_COLOR
  vDiffuse = color;
#else
  vDiffuse = vec4(1.0);
#endif
#else
#if HAS_COLOR
  vec4 cd = color;
#else
  vec4 cd = uMaterialDiffuse;
#endif
  vec3 n = aNormalMatrix * aNormal;
#if NORMALIZE
  if (dot(n, n) > 0.0) n = normalize(n);
#endif
  vec3 toViewer = dot(eye.xyz, eye.xyz) > 0.0 ? normalize(-eye.xyz) : vec3(0.0, 0.0, -1.0);
  LIGHTS
  vec3 lit = uMaterialEmissive + uMaterialAmbient * (uGlobalAmbient + ambient) + cd.rgb * diffuse;
  vDiffuse = vec4(clamp(lit, 0.0, 1.0), cd.a);
  vSpecular = clamp(uMaterialSpecular * specular, 0.0, 1.0);
#endif
}
)";

// Texture stage 0, specialised by STAGE_OFF, SPECULAR and the stage's operations and arguments
// (COLOR_OP, COLOR_ARG1, ...). Operations: 1 disable, 2 select argument 1, 3 select argument 2,
// 4 modulate; arguments: 0 diffuse, 1 current (the diffuse colour on stage 0), 2 texture.
constexpr const char* kFragmentShader = R"(
in vec4 vDiffuse;
in vec3 vSpecular;
in vec2 vTexCoord;

uniform sampler2D uTexture;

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
#if !STAGE_OFF
  vec4 texel = texture(uTexture, vTexCoord);
  color.rgb = Operation(COLOR_OP, Argument(COLOR_ARG1, texel), Argument(COLOR_ARG2, texel)).rgb;
  color.a = Operation(ALPHA_OP, Argument(ALPHA_ARG1, texel), Argument(ALPHA_ARG2, texel)).a;
#endif
#if SPECULAR
  color.rgb = min(color.rgb + vSpecular, vec3(1.0));
#endif
  fragColor = color;
}
)";

// The uniforms, in the order of TProgram::Uniform.
constexpr const char* kUniformNames[] = {
    "uProjection",       "uMaterialDiffuse", "uMaterialAmbient", "uMaterialSpecular",
    "uMaterialEmissive", "uMaterialPower",   "uGlobalAmbient",   "uLightVector",
    "uLightDiffuse",     "uLightSpecular",   "uLightAmbient",    "uLightRange",
    "uLightAttenuation", "uTexture"};

// Attribute locations: the vertex's own, then the instance's world-view matrix (four columns,
// from 4) and right after it the normals' matrix (three columns, from 8: the shader's
// aNormalMatrix).
constexpr GLuint kInstanceWorldView = 4, kInstanceColumns = 7;

// The depth buffer's format, the back buffer's and the saved layer's alike: 16 bits, the depth
// buffer the game's scenes were made for, in half the memory (and half the bytes to copy back
// with the layer) of 24.
constexpr GLenum kDepthFormat = GL_DEPTH_COMPONENT16;

// ---- Formats ------------------------------------------------------------------------------------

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

// What the resources of one device share with it.
using TDeviceLink = std::shared_ptr<TGlDevice::TLink>;

// A triangle-list range drawn through an index list: each distinct vertex once.
struct TIndexedRange {
  std::uint32_t Start = 0, VertexCount = 0, Stride = 0;
  GLuint Indices = 0;
  GLsizei IndexCount = 0;
};

class TGlVertexBuffer final : public TVertexBuffer {
 public:
  TGlVertexBuffer(std::uint32_t length, std::uint32_t fvf, TDeviceLink link)
      : TVertexBuffer(length, fvf), link_(std::move(link)), serial_(++link_->Serials) {
    // The driver's store is made when bytes are first handed over or drawn (Cover): a model
    // buffer has room for far more vertices than the models fill, and Mesa's software renderer
    // clears a new store whole, so a store of the full length would take its memory untouched.
    glGenBuffers(1, &name_);
  }
  ~TGlVertexBuffer() override {
    if (!link_->Device) return;
    ForgetRanges(0, Length());
    glDeleteBuffers(1, &name_);
  }
  TGlVertexBuffer(const TGlVertexBuffer&) = delete;
  TGlVertexBuffer& operator=(const TGlVertexBuffer&) = delete;

  GLuint Name() const { return name_; }
  // The serial number of what the buffer holds now (TGlDevice::TLink).
  std::uint64_t Serial() const { return serial_; }
  // Set while a queued draw reads this buffer.
  bool Queued = false;

  // Makes the driver's store hold at least the bytes 0 .. end - 1, from the buffer's own copy
  // (bytes never handed over are zero there). It grows at least twofold, up to the length.
  void Cover(std::uint64_t end) {
    if (end <= stored_) return;
    stored_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        Length(), std::max<std::uint64_t>(end, std::uint64_t{stored_} * 2)));
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    glBufferData(GL_ARRAY_BUFFER, stored_, Bytes().data(), GL_DYNAMIC_DRAW);
  }

  // The index list of the vertices start .. start + count - 1 of a triangle list, made on first
  // use: vertices whose bytes are equal share one index, so each is shaded once.
  const TIndexedRange& IndexedRange(std::uint32_t start, std::uint32_t count, std::uint32_t stride,
                                    std::uint32_t size) {
    for (const TIndexedRange& r : ranges_) {
      if (r.Start == start && r.VertexCount == count && r.Stride == stride) return r;
    }
    const std::uint8_t* bytes = Bytes().data();
    auto vertex = [&](std::uint32_t i) { return bytes + std::size_t{start + i} * stride; };
    std::vector<std::uint32_t> order(count);
    for (std::uint32_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return std::memcmp(vertex(a), vertex(b), size) < 0;
    });
    std::vector<std::uint32_t> indices(count);
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::uint32_t i = order[k];
      const bool same = k > 0 && std::memcmp(vertex(order[k - 1]), vertex(i), size) == 0;
      // The first of equal vertices (stable order: the lowest number) stands for them all.
      indices[i] = same ? indices[order[k - 1]] : start + i;
    }
    TIndexedRange range{start, count, stride, 0, static_cast<GLsizei>(count)};
    glGenBuffers(1, &range.Indices);
    UploadIndices(range.Indices, static_cast<GLsizeiptr>(indices.size() * 4), indices.data());
    ranges_.push_back(range);
    return ranges_.back();
  }

 protected:
  void Upload(std::uint32_t offset, std::uint32_t size) override {
    if (!link_->Device) return;
    if (Queued) link_->Device->DrawQueued();
    serial_ = ++link_->Serials;
    ForgetRanges(offset, offset + size);
    if (std::uint64_t{offset} + size > stored_) {
      Cover(std::uint64_t{offset} + size);  // the whole store is sent again, these bytes with it
      return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    glBufferSubData(GL_ARRAY_BUFFER, offset, size, Bytes().data() + offset);
  }

 private:
  // Drops the index lists of ranges that overlap the bytes begin .. end - 1.
  void ForgetRanges(std::uint32_t begin, std::uint32_t end) {
    std::erase_if(ranges_, [&](const TIndexedRange& r) {
      const std::uint64_t from = std::uint64_t{r.Start} * r.Stride;
      const std::uint64_t to = from + std::uint64_t{r.VertexCount} * r.Stride;
      const bool overlaps = from < end && begin < to;
      if (overlaps) glDeleteBuffers(1, &r.Indices);
      return overlaps;
    });
  }

  TDeviceLink link_;
  GLuint name_ = 0;
  std::uint32_t stored_ = 0;  // bytes the driver's store holds
  std::uint64_t serial_;
  std::vector<TIndexedRange> ranges_;
};

// Texel rows are uploaded tightly packed, row 0 first, so row 0 is t = 0 (the device's v = 0).
// OpenGL's storage is made by the first upload, filled at once: a texture is nearly always
// locked, written and unlocked before it is drawn, and storage made at creation would be filled
// twice (with the zeros first) and held beside the texels being written.
class TGlTexture final : public TTexture {
 public:
  TGlTexture(int width, int height, TFormat format, TDeviceLink link)
      : TTexture(width, height, format), link_(std::move(link)), serial_(++link_->Serials) {
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  ~TGlTexture() override {
    if (link_->Device) glDeleteTextures(1, &name_);
  }
  TGlTexture(const TGlTexture&) = delete;
  TGlTexture& operator=(const TGlTexture&) = delete;

  // The texture's name, its storage made from the texels in memory (zeros until written) if no
  // upload has made it yet.
  GLuint Stored() {
    if (!stored_) Store(TStore::Zeros);
    return name_;
  }
  // The serial number of what the texture holds now (TGlDevice::TLink).
  std::uint64_t Serial() const { return serial_; }
  // Set while a queued draw reads this texture.
  bool Queued = false;

 protected:
  void Upload() override {
    if (!link_->Device) return;
    if (Queued) link_->Device->DrawQueued();
    serial_ = ++link_->Serials;
    if (stored_) {
      const TGlTexelFormat f = GlTexelFormat(Format());
      glBindTexture(GL_TEXTURE_2D, name_);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      std::vector<std::uint8_t> scratch;
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Width(), Height(), f.format, f.type,
                      TexelsForGl(Format(), Bytes(), scratch).data());
    } else {
      Store(TStore::Zeros);
    }
    // OpenGL holds the texels now; a later LockRect reads them back.
    DropTexels();
  }
  // Rows straight into OpenGL's storage, which is made for them (its other rows undefined) if no
  // upload has made it yet: no main-memory copy is held beside it.
  void UploadRows(int first, std::span<const std::uint8_t> rows) override {
    if (!link_->Device) return;
    if (Queued) link_->Device->DrawQueued();
    serial_ = ++link_->Serials;
    if (!stored_) Store(TStore::Undefined);
    const TGlTexelFormat f = GlTexelFormat(Format());
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> scratch;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, Width(),
                    static_cast<GLsizei>(rows.size() / static_cast<std::size_t>(Pitch())), f.format,
                    f.type, TexelsForGl(Format(), rows, scratch).data());
  }
  void Download(std::span<std::uint8_t> texels) override {
    if (!link_->Device || !stored_) return;  // never stored: the zeros it started with
    glBindTexture(GL_TEXTURE_2D, name_);
    ReadBoundTexture(Format(), Width(), Height(), texels);
  }

 private:
  // What OpenGL's storage holds when there are no texels in memory: a new texture's zeros, or
  // nothing defined (the rows to come are written at once).
  enum class TStore { Zeros, Undefined };
  // Makes OpenGL's storage, filled with the texels in memory, and leaves the texture bound.
  void Store(TStore without) {
    const TGlTexelFormat f = GlTexelFormat(Format());
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> scratch, zeros;
    std::span<const std::uint8_t> texels = Bytes();
    if (texels.empty() && without == TStore::Zeros) {
      zeros.resize(static_cast<std::size_t>(Height()) * static_cast<std::size_t>(Pitch()));
      texels = zeros;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, f.internal, Width(), Height(), 0, f.format, f.type,
                 texels.empty() ? nullptr : TexelsForGl(Format(), texels, scratch).data());
    stored_ = true;
  }

  TDeviceLink link_;
  GLuint name_ = 0;
  bool stored_ = false;
  std::uint64_t serial_;
};

// ---- Matrices and vectors -----------------------------------------------------------------------

// The inverse of the upper 3 x 3 of m, row-major; all zero when m is singular there. Normals
// transform with the inverse transpose of the row-vector matrix, which in OpenGL's column-vector
// terms is this inverse.
std::array<float, 9> InverseUpper3x3(const TMatrix& m) {
  const float a = m._11, b = m._12, c = m._13;
  const float d = m._21, e = m._22, f = m._23;
  const float g = m._31, h = m._32, i = m._33;
  const float co11 = e * i - f * h, co12 = f * g - d * i, co13 = d * h - e * g;
  const float det = a * co11 + b * co12 + c * co13;
  if (det == 0) return {};
  const float s = 1 / det;
  return {co11 * s, (c * h - b * i) * s, (b * f - c * e) * s,
          co12 * s, (a * i - c * g) * s, (c * d - a * f) * s,
          co13 * s, (b * g - a * h) * s, (a * e - b * d) * s};
}

TVector3 TransformDirection(TVector3 v, const TMatrix& m) {
  return {v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
          v.x * m._13 + v.y * m._23 + v.z * m._33};
}

TVector3 Normalized(TVector3 v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return len > 0 ? TVector3{v.x / len, v.y / len, v.z / len} : v;
}

// Clears OpenGL's error flags, so that the next glGetError speaks of what follows.
void ForgetGlErrors() {
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

// ---- Runs of draws ------------------------------------------------------------------------------

// Everything a queued draw depends on except its world matrix. Draws with equal states form one
// run.
struct TRunState {
  std::array<std::uint32_t, TPipelineState::kRenderStates> RenderStates{};
  std::array<std::uint32_t, TPipelineState::kStageStates> StageStates{};
  TMatrix View, Projection;
  TMaterial Material;
  int LightCount = 0;
  std::array<TLight, TRenderDevice::kMaxActiveLights> Lights{};  // the enabled ones, in order
  std::uint32_t Fvf = 0, Stride = 0;
  const TTexture* Texture = nullptr;
  const TVertexBuffer* Stream = nullptr;
  TPrimitiveType Type = PtTriangleList;
  std::uint32_t Start = 0, Count = 0;

  bool operator==(const TRunState&) const = default;

  std::uint32_t Get(TRenderState s) const { return RenderStates[static_cast<std::size_t>(s)]; }
  std::uint32_t Get(TTextureStageState s) const { return StageStates[static_cast<std::size_t>(s)]; }
  // Opaque and depth tested: its order among others of the kind does not change the picture
  // (but for equal depths, which the game's scenes do not draw on top of each other).
  bool OrderFree() const {
    return Get(TRenderState::AlphaBlendEnable) == 0 && Get(TRenderState::ZEnable) != 0;
  }
  // Whether texture stage 0 is processed. A stage whose first colour argument is a texture it
  // does not have passes the diffuse colour and alpha on; any other use of the missing texture
  // reads white.
  bool StageOff() const {
    const std::uint32_t colorOp = Get(TTextureStageState::ColorOp);
    return colorOp == TopDisable || (!Texture && Get(TTextureStageState::ColorArg1) == TaTexture &&
                                     colorOp != TopSelectArg2);
  }
};

void CaptureRunState(const TDeviceState& device, TPrimitiveType type, std::uint32_t start,
                     std::uint32_t count, TRunState* out) {
  const TPipelineState& s = device.Pipeline();
  out->RenderStates = s.RenderStates;
  out->StageStates = s.StageStates;
  out->View = s.View;
  out->Projection = s.Projection;
  out->Material = s.Material;
  out->LightCount = 0;
  for (const auto& [index, slot] : s.Lights) {
    if (slot.Enabled) out->Lights[static_cast<std::size_t>(out->LightCount++)] = slot.Light;
  }
  for (auto i = static_cast<std::size_t>(out->LightCount); i < out->Lights.size(); ++i) {
    out->Lights[i] = TLight{};
  }
  out->Fvf = s.Fvf;
  out->Stride = s.Stride;
  out->Texture = device.Texture().get();
  out->Stream = device.Stream().get();
  out->Type = type;
  out->Start = start;
  out->Count = count;
}

// One instance's share of the instance buffer: the world-view matrix as OpenGL reads a column
// matrix (the row-vector matrix's memory, unchanged), then the normals' matrix column by column.
struct TInstance {
  std::array<float, 16> WorldView;
  std::array<float, 9> Normal;

  bool operator==(const TInstance&) const = default;
};
static_assert(sizeof(TInstance) == 25 * sizeof(float));

TInstance MakeInstance(const TMatrix& world, const TMatrix& view) {
  TInstance instance;
  const TMatrix worldView = world * view;
  std::memcpy(instance.WorldView.data(), &worldView._11, sizeof instance.WorldView);
  const std::array<float, 9> rows = InverseUpper3x3(worldView);
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r)
      instance.Normal[static_cast<std::size_t>(c * 3 + r)] =
          rows[static_cast<std::size_t>(r * 3 + c)];
  }
  return instance;
}

// What makes one program differ from another: the states its text is specialised for.
struct TProgramKey {
  bool Lighting = false, HasColor = false, Normalize = false, Specular = false, StageOff = false;
  std::uint32_t ColorOp = 0, ColorArg1 = 0, ColorArg2 = 0, AlphaOp = 0, AlphaArg1 = 0,
                AlphaArg2 = 0;
  int LightCount = 0;
  std::uint32_t PointLights = 0;  // bit i: light i is a point light

  bool operator==(const TProgramKey&) const = default;

  explicit TProgramKey(const TRunState& s) {
    Lighting = s.Get(TRenderState::Lighting) != 0;
    HasColor = VertexLayout(s.Fvf).Diffuse >= 0;
    Specular = Lighting && s.Get(TRenderState::SpecularEnable) != 0;
    StageOff = s.StageOff();
    if (Lighting) {
      Normalize = s.Get(TRenderState::NormalizeNormals) != 0;
      LightCount = s.LightCount;
      for (int i = 0; i < LightCount; ++i) {
        if (s.Lights[static_cast<std::size_t>(i)].Type == LightPoint) PointLights |= 1U << i;
      }
    }
    if (!StageOff) {
      ColorOp = s.Get(TTextureStageState::ColorOp);
      ColorArg1 = s.Get(TTextureStageState::ColorArg1);
      ColorArg2 = s.Get(TTextureStageState::ColorArg2);
      AlphaOp = s.Get(TTextureStageState::AlphaOp);
      AlphaArg1 = s.Get(TTextureStageState::AlphaArg1);
      AlphaArg2 = s.Get(TTextureStageState::AlphaArg2);
    }
  }

  // The definitions that specialise the shaders' text.
  std::string Definitions() const {
    std::string lights;
    for (int i = 0; i < LightCount; ++i) {
      lights += "AddLight(" + std::to_string(i) + ", " +
                ((PointLights >> i & 1U) != 0 ? "true" : "false") + ", eye.xyz, n, toViewer); ";
    }
    auto define = [](const char* name, auto value) {
      return std::string("#define ") + name + " " + std::to_string(value) + "\n";
    };
    return kGlslHeader + define("SWAP_RED_BLUE", int{kShaderSwapsRedBlue}) +
           define("LIGHTING", int{Lighting}) + define("HAS_COLOR", int{HasColor}) +
           define("NORMALIZE", int{Normalize}) + define("SPECULAR", int{Specular}) +
           define("STAGE_OFF", int{StageOff}) + define("COLOR_OP", ColorOp) +
           define("COLOR_ARG1", ColorArg1) + define("COLOR_ARG2", ColorArg2) +
           define("ALPHA_OP", AlphaOp) + define("ALPHA_ARG1", AlphaArg1) +
           define("ALPHA_ARG2", AlphaArg2) + "#define LIGHTS " + lights + "\n";
  }
};

// A program made for one key, with its uniform locations and which of the shared uniform
// values it last received (a serial number of each group, 0 = never).
struct TProgram {
  enum Uniform {
    Projection,
    MaterialDiffuse,
    MaterialAmbient,
    MaterialSpecular,
    MaterialEmissive,
    MaterialPower,
    GlobalAmbient,
    LightVector,
    LightDiffuse,
    LightSpecular,
    LightAmbient,
    LightRange,
    LightAttenuation,
    Texture,
    UniformCount
  };
  TProgramKey Key;
  GLuint Name = 0;
  std::array<GLint, UniformCount> At{};
  std::uint64_t ProjectionSerial = 0, MaterialSerial = 0, LightsSerial = 0;
};
static_assert(std::size(kUniformNames) == TProgram::UniformCount);

// The program of `key`.
GLuint MakeProgram(const TProgramKey& key, std::string* error) {
  const std::string head = key.Definitions();
  return LinkProgram(head + kVertexShader, head + kFragmentShader, error);
}

// The light uniforms of a run: every light in camera space.
struct TLightUniforms {
  std::array<float, 3 * TRenderDevice::kMaxActiveLights> Vector{}, Diffuse{}, Specular{}, Ambient{},
      Attenuation{};
  std::array<float, TRenderDevice::kMaxActiveLights> Range{};
};

TLightUniforms LightUniforms(const TRunState& s) {
  TLightUniforms u;
  auto put = [](std::array<float, 3 * TRenderDevice::kMaxActiveLights>& out, int i, float x,
                float y, float z) {
    const auto at = static_cast<std::size_t>(i) * 3;
    out[at] = x;
    out[at + 1] = y;
    out[at + 2] = z;
  };
  for (int i = 0; i < s.LightCount; ++i) {
    const TLight& light = s.Lights[static_cast<std::size_t>(i)];
    const bool point = light.Type == LightPoint;
    TVector3 v = point ? TransformPoint(light.Position, s.View)
                       : Normalized(TransformDirection(light.Direction, s.View));
    if (!point) v = {-v.x, -v.y, -v.z};
    put(u.Vector, i, v.x, v.y, v.z);
    put(u.Diffuse, i, light.Diffuse.r, light.Diffuse.g, light.Diffuse.b);
    put(u.Specular, i, light.Specular.r, light.Specular.g, light.Specular.b);
    put(u.Ambient, i, light.Ambient.r, light.Ambient.g, light.Ambient.b);
    put(u.Attenuation, i, light.Attenuation0, light.Attenuation1, light.Attenuation2);
    u.Range[static_cast<std::size_t>(i)] = light.Range;
  }
  return u;
}

// The part of a run's state the light uniforms depend on.
bool SameLighting(const TRunState& a, const TRunState& b) {
  return a.View == b.View && a.LightCount == b.LightCount && a.Lights == b.Lights &&
         a.Get(TRenderState::Ambient) == b.Get(TRenderState::Ambient);
}

}  // namespace

// ---- The device ---------------------------------------------------------------------------------

struct TGlDevice::TGl {
  // A run of queued draws of one state.
  struct TRun {
    TRunState State;
    TTextureRef Texture;
    TVertexBufferRef Stream;
    std::uint32_t Instances = 0, First = 0;  // First: its first instance in the instance buffer
    // The camera-space depth of the nearest instance's origin: among runs whose order is free,
    // the nearer go first, so that the depth test spares the pixels of what lies behind them.
    float Depth = std::numeric_limits<float>::max();
  };

  std::vector<TProgram> programs;
  GLuint vao = 0;
  GLuint sampler = 0;
  GLuint white = 0;  // 1 x 1 opaque white, bound when the stage has no texture
  GLuint instanceBuffer = 0;
  // The back buffer: its colour, which Present shows and which holds the frame shown last until
  // the next one is begun, and its depth.
  GLuint framebuffer = 0, color = 0, depth = 0;

  // The queue: its runs in the order they are drawn, and each draw's instance with its run.
  std::vector<TRun> runs;
  std::vector<std::pair<std::uint32_t, TInstance>> draws;
  std::vector<TInstance> instances;  // draws, ordered by run, as uploaded
  int currentRun = -1;               // the run the last draw joined
  std::vector<std::uint32_t> order;  // the runs in the order they are drawn
  TRunState scratch;

  // The last Clear, and whether anything was drawn since.
  TColor clearColor = 0;
  float clearZ = 1;
  bool drawnSinceClear = true;
  // The last Clear waits until something needs the back buffer: a kept layer put back covers it
  // whole, and the clear is never done.
  bool clearPending = false;
  // The saved layer: colour and depth storage of the back buffer's size (made when first
  // needed), and the queue it was drawn from with its resources' serial numbers. `layerSaved`
  // while the storage holds that queue's picture.
  struct TLayerRun {
    TRunState State;
    std::uint64_t TextureSerial = 0, StreamSerial = 0;
    bool operator==(const TLayerRun&) const = default;
  };
  GLuint layerFramebuffer = 0, layerColor = 0, layerDepth = 0;
  int layerWidth = 0, layerHeight = 0;
  bool layerSaved = false;
  std::vector<TLayerRun> layerRuns;
  std::vector<std::pair<std::uint32_t, TInstance>> layerDraws;
  TColor layerClearColor = 0;
  float layerClearZ = 1;
  // Between BeginLayer and EndLayer; `layerKeepable` while the open layer came right after a
  // Clear and none of it has been drawn yet.
  bool layerOpen = false, layerKeepable = false;
  // What Present draws the frame into the window with, unless it copies it (PresentByBlit).
  TPicturePass present;
  bool presentByBlit = false;
  // How often the drawing is handed to the driver (GlStateChangesPerFlush), and the state changes
  // counted when it last was.
  std::uint64_t stateChangesPerFlush = 0, flushedAtStateChange = 0;

  static TLayerRun LayerRun(const TRun& run) {
    const auto* texture = static_cast<const TGlTexture*>(run.Texture.get());
    return {run.State, texture ? texture->Serial() : 0,
            static_cast<const TGlVertexBuffer&>(*run.Stream).Serial()};
  }
  // Whether the queue and the Clear before it are those the saved layer was drawn from.
  bool QueueIsSavedLayer() const {
    if (!layerSaved || clearColor != layerClearColor || clearZ != layerClearZ ||
        runs.size() != layerRuns.size() || draws != layerDraws) {
      return false;
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (!(LayerRun(runs[i]) == layerRuns[i])) return false;
    }
    return true;
  }
  void RememberLayer() {
    layerRuns.clear();
    for (const TRun& run : runs) layerRuns.push_back(LayerRun(run));
    layerDraws = draws;
    layerClearColor = clearColor;
    layerClearZ = clearZ;
  }

  // What OpenGL holds now, so that only changes are sent; `known` false after anything else may
  // have changed it.
  bool known = false;
  bool depthTest = false, blend = false, cull = false;
  GLenum blendSource = GL_ONE, blendDest = GL_ZERO, frontFace = GL_CCW;
  GLuint program = 0, texture = 0;
  GLint magFilter = 0, minFilter = 0;
  const TVertexBuffer* layoutStream = nullptr;
  std::uint32_t layoutFvf = 0, layoutStride = 0;
  // The shared uniform values last given to a program, each with its serial number.
  TMatrix projection;
  TMaterial material;
  TRunState lighting;
  std::uint64_t projectionSerial = 0, materialSerial = 0, lightsSerial = 0;

  TProgram* Program(const TProgramKey& key) {
    for (TProgram& p : programs) {
      if (p.Key == key) return &p;
    }
    std::string error;
    TProgram made{key};
    made.Name = MakeProgram(key, &error);
    if (made.Name == 0) return nullptr;
    for (int u = 0; u < TProgram::UniformCount; ++u) {
      made.At[static_cast<std::size_t>(u)] = glGetUniformLocation(made.Name, kUniformNames[u]);
    }
    glUseProgram(made.Name);
    program = made.Name;
    glUniform1i(made.At[TProgram::Texture], 0);
    programs.push_back(made);
    return &programs.back();
  }
};

TGlDevice::TGlDevice(TGlContext& context, int width, int height)
    : context_(context),
      width_(width),
      height_(height),
      gl_(std::make_unique<TGl>()),
      link_(std::make_shared<TLink>(TLink{this})) {}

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

bool TGlDevice::Init(std::string* error) {
  TGl& gl = *gl_;
  // The program of a new device's states is made now, so that shaders that do not build are
  // found at once.
  TRunState initial;
  CaptureRunState(state_, PtTriangleList, 0, 0, &initial);
  const GLuint program = MakeProgram(TProgramKey(initial), error);
  if (program == 0) return false;
  glDeleteProgram(program);

  glGenVertexArrays(1, &gl.vao);
  glBindVertexArray(gl.vao);
  glGenBuffers(1, &gl.instanceBuffer);
  for (GLuint column = 0; column < kInstanceColumns; ++column) {
    glEnableVertexAttribArray(kInstanceWorldView + column);
    glVertexAttribDivisor(kInstanceWorldView + column, 1);
  }

  if (!gl.present.Make(TRowOrder::BottomFirst, error)) return false;
  gl.presentByBlit = PresentByBlit();

  gl.stateChangesPerFlush = static_cast<std::uint64_t>(GlStateChangesPerFlush());
  glGenSamplers(1, &gl.sampler);
  glSamplerParameteri(gl.sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(gl.sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindSampler(0, gl.sampler);
  glActiveTexture(GL_TEXTURE0);

  const std::uint32_t white = 0xFFFFFFFFU;
  glGenTextures(1, &gl.white);
  glBindTexture(GL_TEXTURE_2D, gl.white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  const TGlTexelFormat texel = GlTexelFormat(FormatA8R8G8B8);
  glTexImage2D(GL_TEXTURE_2D, 0, texel.internal, 1, 1, 0, texel.format, texel.type, &white);

  glGenFramebuffers(1, &gl.framebuffer);
  glGenTextures(1, &gl.color);
  glGenRenderbuffers(1, &gl.depth);
  if (!SizeBackBuffer()) {
    *error = "the back buffer cannot be made";
    return false;
  }
  glDepthFunc(GL_LEQUAL);
  if (glGetError() != GL_NO_ERROR) {
    *error = "OpenGL refuses to set up the device";
    return false;
  }
  return true;
}

namespace {

// Colour storage for a frame (in the backend's kFrameColorFormat), attached to the bound
// framebuffer.
void AttachFrameColour(GLuint texture, int width, int height) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  const TGlTexelFormat f = kFrameColorFormat;
  glTexImage2D(GL_TEXTURE_2D, 0, f.internal, width, height, 0, f.format, f.type, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

}  // namespace

bool TGlDevice::SizeBackBuffer() {
  TGl& gl = *gl_;
  gl.layerSaved = false;
  glBindRenderbuffer(GL_RENDERBUFFER, gl.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, kDepthFormat, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
  AttachFrameColour(gl.color, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl.depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glViewport(0, 0, width_, height_);
  return complete;
}

TResult TGlDevice::ResizeBackBuffer(int width, int height) {
  if (width < 1 || height < 1) return kResultInvalidCall;
  if (width == width_ && height == height_) return kResultOk;
  DrawQueued();
  width_ = width;
  height_ = height;
  presented_ = false;  // the frame shown last went with the old storage
  return SizeBackBuffer() ? kResultOk : kResultOutOfMemory;
}

TGlDevice::~TGlDevice() {
  DrawQueued();
  // Bound resources go first, while they can still free their OpenGL objects.
  state_ = TDeviceState();
  TGl& gl = *gl_;
  glDeleteFramebuffers(1, &gl.framebuffer);
  glDeleteTextures(1, &gl.color);
  glDeleteRenderbuffers(1, &gl.depth);
  glDeleteFramebuffers(1, &gl.layerFramebuffer);
  glDeleteTextures(1, &gl.layerColor);
  glDeleteRenderbuffers(1, &gl.layerDepth);
  glDeleteTextures(1, &gl.white);
  glDeleteSamplers(1, &gl.sampler);
  glDeleteBuffers(1, &gl.instanceBuffer);
  glDeleteVertexArrays(1, &gl.vao);
  for (const TProgram& p : gl.programs) glDeleteProgram(p.Name);
  link_->Device = nullptr;
}

bool TGlDevice::SupportsTextureFormat(TFormat format) const {
  return GlTexelFormat(format).internal != 0;
}

TResult TGlDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t fvf,
                                      TVertexBufferRef* buffer) {
  buffer->reset();
  if (length == 0 || VertexLayout(fvf).Size == 0) return kResultInvalidCall;
  if (!kGlErrorQueriesWait) ForgetGlErrors();
  *buffer = std::make_shared<TGlVertexBuffer>(length, fvf, link_);
  if (kGlErrorQueriesWait || glGetError() != GL_OUT_OF_MEMORY) return kResultOk;
  buffer->reset();
  return kResultOutOfMemory;
}

TResult TGlDevice::CreateTexture(int width, int height, TFormat format, TTextureRef* texture) {
  texture->reset();
  if (width < 1 || height < 1 || !SupportsTextureFormat(format)) return kResultInvalidCall;
  if (!kGlErrorQueriesWait) ForgetGlErrors();
  *texture = std::make_shared<TGlTexture>(width, height, format, link_);
  if (kGlErrorQueriesWait || glGetError() == GL_NO_ERROR) return kResultOk;
  texture->reset();
  return kResultInvalidCall;
}

TResult TGlDevice::SetTexture(std::uint32_t stage, const TTextureRef& texture) {
  if (texture && !dynamic_cast<const TGlTexture*>(texture.get())) return kResultInvalidCall;
  stateChanged_ = true;
  return state_.SetTexture(stage, texture);
}

TResult TGlDevice::SetStreamSource(std::uint32_t stream, const TVertexBufferRef& buffer,
                                   std::uint32_t stride) {
  if (buffer && !dynamic_cast<const TGlVertexBuffer*>(buffer.get())) return kResultInvalidCall;
  stateChanged_ = true;
  return state_.SetStreamSource(stream, buffer, stride);
}

void TGlDevice::Clear(TColor color, float z) {
  DrawQueued();
  gl_->clearColor = color;
  gl_->clearZ = z;
  gl_->drawnSinceClear = false;
  gl_->clearPending = true;
}

void TGlDevice::ClearNow() {
  TGl& gl = *gl_;
  if (!gl.clearPending) return;
  gl.clearPending = false;
  presented_ = false;  // the next frame is begun over the one shown
  const TColor color = gl.clearColor;
  glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(
      static_cast<float>(ColorRed(color)) / 255, static_cast<float>(ColorGreen(color)) / 255,
      static_cast<float>(ColorBlue(color)) / 255, static_cast<float>(ColorAlpha(color)) / 255);
  ClearDepth(gl.clearZ);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TResult TGlDevice::Present() {
  DrawQueued();
  ClearNow();
  TGl& gl = *gl_;
  // The window may have any shape (resized, full screen, a high-density screen's pixels): the
  // frame keeps its proportions, with black bars where the window has room to spare.
  int windowWidth = 0, windowHeight = 0;
  context_.DrawableSize(&windowWidth, &windowHeight);
  const TViewport fit = FitViewport(width_, height_, windowWidth, windowHeight);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (fit.Width != windowWidth || fit.Height != windowHeight) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // A quad or a framebuffer blit, whichever the renderer copies quicker (PresentByBlit); a scaled
  // frame is always drawn as a quad, filtered.
  const bool unscaled = fit.Width == width_ && fit.Height == height_;
  if (unscaled && gl.presentByBlit) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.framebuffer);
    glBlitFramebuffer(0, 0, width_, height_, fit.X, fit.Y, fit.X + fit.Width, fit.Y + fit.Height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
  } else {
    gl.present.Draw(gl.color, fit, unscaled ? GL_NEAREST : GL_LINEAR);
    // The pass changed the fixed states and the program behind the queue's back.
    gl.known = false;
    gl.program = 0;
    glBindVertexArray(gl.vao);
    glBindSampler(0, gl.sampler);
  }
  context_.SwapBuffers();
  // The frame just shown stays in the back buffer for ReadPresentedFrame until the next is begun.
  glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
  glViewport(0, 0, width_, height_);
  presented_ = true;
  ++counters_.Frames;
  FrameShown();
  return kResultOk;
}

TImage TGlDevice::ReadPresentedFrame() {
  if (!presented_) return {};
  TImage image;
  image.Width = width_;
  image.Height = height_;
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
  image.Rgba.resize(bottomUp.size());
  for (int y = 0; y < height_; ++y) {
    const auto from = bottomUp.begin() + static_cast<std::ptrdiff_t>(row) * (height_ - 1 - y);
    std::copy(from, from + static_cast<std::ptrdiff_t>(row),
              image.Rgba.begin() + static_cast<std::ptrdiff_t>(row) * y);
  }
  return image;
}

void TGlDevice::FinishDrawing() {
  DrawQueued();
  // A pixel read back waits for everything drawn before it; a browser's glFinish does not.
  std::array<std::uint8_t, 4> pixel{};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->framebuffer);
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
}

TResult TGlDevice::DrawPrimitive(TPrimitiveType type, std::uint32_t startVertex,
                                 std::uint32_t count) {
  const TResult check = state_.CheckDraw(type, startVertex, count);
  if (Failed(check)) return check;
  TGl& gl = *gl_;
  const TPipelineState& s = state_.Pipeline();
  const auto sameRange = [&](const TRunState& r) {
    return r.Type == type && r.Start == startVertex && r.Count == count;
  };
  int run = gl.currentRun;
  if (stateChanged_ || run < 0 || !sameRange(gl.runs[static_cast<std::size_t>(run)].State)) {
    CaptureRunState(state_, type, startVertex, count, &gl.scratch);
    run = -1;
    // The latest run of this state, looking back past runs the draw may overtake.
    for (auto i = static_cast<int>(gl.runs.size()) - 1; i >= 0; --i) {
      const TRunState& other = gl.runs[static_cast<std::size_t>(i)].State;
      if (other == gl.scratch) {
        run = i;
        break;
      }
      if (!other.OrderFree() || !gl.scratch.OrderFree()) break;
    }
    if (run < 0) {
      run = static_cast<int>(gl.runs.size());
      gl.runs.push_back({gl.scratch, state_.Texture(), state_.Stream()});
      if (auto* t = static_cast<TGlTexture*>(state_.Texture().get())) t->Queued = true;
      static_cast<TGlVertexBuffer&>(*state_.Stream()).Queued = true;
    }
    gl.currentRun = run;
    stateChanged_ = false;
  }
  TGl::TRun& joined = gl.runs[static_cast<std::size_t>(run)];
  ++joined.Instances;
  const TInstance& instance =
      gl.draws.emplace_back(static_cast<std::uint32_t>(run), MakeInstance(s.World, s.View)).second;
  joined.Depth = std::min(joined.Depth, instance.WorldView[14]);
  return kResultOk;
}

void TGlDevice::BeginLayer() {
  DrawQueued();
  TGl& gl = *gl_;
  gl.layerOpen = true;
  gl.layerKeepable = !gl.drawnSinceClear;
}

void TGlDevice::EndLayer() {
  TGl& gl = *gl_;
  if (!gl.layerOpen) return;
  gl.layerOpen = false;
  if (!gl.layerKeepable || gl.runs.empty()) {
    gl.layerSaved = false;
    DrawQueued();
    return;
  }
  if (gl.QueueIsSavedLayer()) {
    ForgetQueue();
    gl.clearPending = false;
    CopyLayer(false);
    gl.drawnSinceClear = true;
    ++counters_.LayersRestored;
    return;
  }
  gl.RememberLayer();
  DrawQueued();
  CopyLayer(true);
}

void TGlDevice::CopyLayer(bool save) {
  TGl& gl = *gl_;
  if (!save) presented_ = false;  // put back, the layer begins the next frame
  if (gl.layerFramebuffer == 0) {
    glGenFramebuffers(1, &gl.layerFramebuffer);
    glGenTextures(1, &gl.layerColor);
    glGenRenderbuffers(1, &gl.layerDepth);
  }
  if (gl.layerWidth != width_ || gl.layerHeight != height_) {
    // The same formats as the back buffer's, so that the copy is exact.
    glBindRenderbuffer(GL_RENDERBUFFER, gl.layerDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, kDepthFormat, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.layerFramebuffer);
    AttachFrameColour(gl.layerColor, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl.layerDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.layerWidth = complete ? width_ : 0;
    gl.layerHeight = complete ? height_ : 0;
  }
  const GLuint back = gl.framebuffer;
  if (gl.layerWidth == width_ && gl.layerHeight == height_) {
    // Depth by a blit, colour by copying into the receiving side's texture: in a browser on
    // SwiftShader a colour blit takes a general path, about 6 ms for a 704 x 528 frame (the busy
    // time demo ran at 47 to 52 frames a second, against 74 with the texture copy), where the
    // texture copy is a plain memory copy, as both copies are on Mesa's software renderer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, save ? back : gl.layerFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, save ? gl.layerFramebuffer : back);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, save ? gl.layerColor : gl.color);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width_, height_);
  }
  // Without storage nothing was saved, and nothing will be put back.
  if (save) gl.layerSaved = gl.layerWidth == width_ && gl.layerHeight == height_;
  glBindFramebuffer(GL_FRAMEBUFFER, back);
}

void TGlDevice::DrawQueued() {
  TGl& gl = *gl_;
  if (gl.runs.empty()) return;
  ClearNow();
  presented_ = false;
  gl.drawnSinceClear = true;
  // Part of an open layer drawn now (a resource it reads changes) leaves it out of the copy.
  if (gl.layerOpen) gl.layerKeepable = false;
  // Runs whose order is free (opaque, depth tested) and that follow one another are drawn
  // nearest first.
  gl.order.resize(gl.runs.size());
  for (std::uint32_t i = 0; i < gl.order.size(); ++i) gl.order[i] = i;
  for (auto from = gl.order.begin(); from != gl.order.end();) {
    auto to = from;
    while (to != gl.order.end() && gl.runs[*to].State.OrderFree()) ++to;
    std::stable_sort(from, to, [&](std::uint32_t a, std::uint32_t b) {
      return gl.runs[a].Depth < gl.runs[b].Depth;
    });
    from = to == gl.order.end() ? to : to + 1;
  }
  // Each run's instances side by side, in the order they were drawn.
  std::uint32_t first = 0;
  for (std::uint32_t i : gl.order) {
    TGl::TRun& run = gl.runs[i];
    run.First = first;
    first += run.Instances;
    run.Instances = 0;
  }
  gl.instances.resize(gl.draws.size());
  for (const auto& [run, instance] : gl.draws) {
    TGl::TRun& r = gl.runs[run];
    gl.instances[r.First + r.Instances++] = instance;
  }
  glBindVertexArray(gl.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl.instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gl.instances.size() * sizeof(TInstance)),
               gl.instances.data(), GL_STREAM_DRAW);
  // Resources made or changed since the last time bound their textures and buffers.
  gl.texture = 0;
  gl.layoutStream = nullptr;

  auto count = [this] { ++counters_.StateChanges; };
  auto enable = [&](GLenum cap, bool on, bool* held) {
    if (gl.known && *held == on) return;
    if (on) {
      glEnable(cap);
    } else {
      glDisable(cap);
    }
    *held = on;
    count();
  };
  for (std::uint32_t i : gl.order) {
    TGl::TRun& run = gl.runs[i];
    const TRunState& s = run.State;
    // Fixed states.
    enable(GL_DEPTH_TEST, s.Get(TRenderState::ZEnable) != 0, &gl.depthTest);
    const bool blend = s.Get(TRenderState::AlphaBlendEnable) != 0;
    enable(GL_BLEND, blend, &gl.blend);
    if (blend) {
      const GLenum source = GlBlend(s.Get(TRenderState::SrcBlend));
      const GLenum dest = GlBlend(s.Get(TRenderState::DestBlend));
      if (!gl.known || source != gl.blendSource || dest != gl.blendDest) {
        glBlendFunc(source, dest);
        gl.blendSource = source;
        gl.blendDest = dest;
        count();
      }
    }
    // Counter-clockwise culling removes what runs counter-clockwise on screen: clockwise is
    // front.
    const std::uint32_t cull = s.Get(TRenderState::CullMode);
    enable(GL_CULL_FACE, cull != CullNone, &gl.cull);
    if (cull != CullNone) {
      const GLenum front = cull == CullCounterClockwise ? GL_CW : GL_CCW;
      if (!gl.known || front != gl.frontFace) {
        glFrontFace(front);
        glCullFace(GL_BACK);
        gl.frontFace = front;
        count();
      }
    }
    gl.known = true;

    // The program and the uniforms it has not seen yet.
    TProgram* program = gl.Program(TProgramKey(s));
    if (!program) continue;
    if (program->Name != gl.program) {
      glUseProgram(program->Name);
      gl.program = program->Name;
      count();
    }
    if (gl.projectionSerial == 0 || !(s.Projection == gl.projection)) {
      gl.projection = s.Projection;
      ++gl.projectionSerial;
    }
    if (program->ProjectionSerial != gl.projectionSerial) {
      glUniformMatrix4fv(program->At[TProgram::Projection], 1, GL_FALSE, &s.Projection._11);
      program->ProjectionSerial = gl.projectionSerial;
      count();
    }
    if (program->Key.Lighting) {
      if (gl.materialSerial == 0 || !(s.Material == gl.material)) {
        gl.material = s.Material;
        ++gl.materialSerial;
      }
      if (program->MaterialSerial != gl.materialSerial) {
        const TMaterial& m = s.Material;
        const auto& at = program->At;
        glUniform4f(at[TProgram::MaterialDiffuse], m.Diffuse.r, m.Diffuse.g, m.Diffuse.b,
                    m.Diffuse.a);
        glUniform3f(at[TProgram::MaterialAmbient], m.Ambient.r, m.Ambient.g, m.Ambient.b);
        glUniform3f(at[TProgram::MaterialSpecular], m.Specular.r, m.Specular.g, m.Specular.b);
        glUniform3f(at[TProgram::MaterialEmissive], m.Emissive.r, m.Emissive.g, m.Emissive.b);
        glUniform1f(at[TProgram::MaterialPower], m.Power);
        program->MaterialSerial = gl.materialSerial;
        count();
      }
      if (gl.lightsSerial == 0 || !SameLighting(s, gl.lighting)) {
        gl.lighting = s;
        ++gl.lightsSerial;
      }
      if (program->LightsSerial != gl.lightsSerial) {
        const TColor ambient = s.Get(TRenderState::Ambient);
        const auto& at = program->At;
        glUniform3f(at[TProgram::GlobalAmbient], static_cast<float>(ColorRed(ambient)) / 255,
                    static_cast<float>(ColorGreen(ambient)) / 255,
                    static_cast<float>(ColorBlue(ambient)) / 255);
        if (s.LightCount > 0) {
          const TLightUniforms u = LightUniforms(s);
          const GLsizei n = s.LightCount;
          glUniform3fv(at[TProgram::LightVector], n, u.Vector.data());
          glUniform3fv(at[TProgram::LightDiffuse], n, u.Diffuse.data());
          glUniform3fv(at[TProgram::LightSpecular], n, u.Specular.data());
          glUniform3fv(at[TProgram::LightAmbient], n, u.Ambient.data());
          glUniform1fv(at[TProgram::LightRange], n, u.Range.data());
          glUniform3fv(at[TProgram::LightAttenuation], n, u.Attenuation.data());
        }
        program->LightsSerial = gl.lightsSerial;
        count();
      }
    }

    // The texture and its filters.
    auto* texture = static_cast<TGlTexture*>(run.Texture.get());
    const GLuint name = texture ? texture->Stored() : gl.white;
    if (name != gl.texture) {
      glBindTexture(GL_TEXTURE_2D, name);
      gl.texture = name;
      count();
    }
    auto filter = [](std::uint32_t f) { return f == TexfPoint ? GL_NEAREST : GL_LINEAR; };
    const GLint mag = filter(s.Get(TTextureStageState::MagFilter));
    const GLint min = filter(s.Get(TTextureStageState::MinFilter));
    if (mag != gl.magFilter || min != gl.minFilter) {
      glSamplerParameteri(gl.sampler, GL_TEXTURE_MAG_FILTER, mag);
      glSamplerParameteri(gl.sampler, GL_TEXTURE_MIN_FILTER, min);
      gl.magFilter = mag;
      gl.minFilter = min;
      count();
    }

    // The vertex layout, then the instances of this run.
    auto& stream = static_cast<TGlVertexBuffer&>(*run.Stream);
    const TVertexLayout layout = VertexLayout(s.Fvf);
    const std::uint32_t vertices = PrimitiveVertexCount(s.Type, s.Count);
    stream.Cover((std::uint64_t{s.Start} + vertices) * s.Stride);
    if (gl.layoutStream != &stream || gl.layoutFvf != s.Fvf || gl.layoutStride != s.Stride) {
      glBindBuffer(GL_ARRAY_BUFFER, stream.Name());
      const auto stride = static_cast<GLsizei>(s.Stride);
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
      attribute(2, layout.Diffuse, kVertexColorSize, GL_UNSIGNED_BYTE, GL_TRUE);
      attribute(3, layout.TexCoord, 2, GL_FLOAT, GL_FALSE);
      // What a format lacks reads as a zero normal, opaque white and (0, 0).
      if (layout.Normal < 0) glVertexAttrib3f(1, 0, 0, 0);
      if (layout.Diffuse < 0) glVertexAttrib4f(2, 1, 1, 1, 1);
      if (layout.TexCoord < 0) glVertexAttrib2f(3, 0, 0);
      gl.layoutStream = &stream;
      gl.layoutFvf = s.Fvf;
      gl.layoutStride = s.Stride;
      count();
    }
    glBindBuffer(GL_ARRAY_BUFFER, gl.instanceBuffer);
    for (GLuint column = 0; column < kInstanceColumns; ++column) {
      const std::size_t offset =
          run.First * sizeof(TInstance) + (column < 4 ? column * 16 : 64 + (column - 4) * 12);
      glVertexAttribPointer(kInstanceWorldView + column, column < 4 ? 4 : 3, GL_FLOAT, GL_FALSE,
                            sizeof(TInstance), reinterpret_cast<const void*>(offset));
    }

    const auto instances = static_cast<GLsizei>(run.Instances);
    if (s.Type == PtTriangleList) {
      const TIndexedRange& range =
          stream.IndexedRange(s.Start, vertices, s.Stride, static_cast<std::uint32_t>(layout.Size));
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, range.Indices);
      glDrawElementsInstanced(GL_TRIANGLES, range.IndexCount, GL_UNSIGNED_INT, nullptr, instances);
    } else {
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, static_cast<GLint>(s.Start),
                            static_cast<GLsizei>(vertices), instances);
    }
    ++counters_.Draws;
    if (gl.stateChangesPerFlush > 0 &&
        counters_.StateChanges - gl.flushedAtStateChange >= gl.stateChangesPerFlush) {
      glFlush();
      gl.flushedAtStateChange = counters_.StateChanges;
    }
  }
  ForgetQueue();
}

void TGlDevice::ForgetQueue() {
  TGl& gl = *gl_;
  for (TGl::TRun& run : gl.runs) {
    if (auto* t = static_cast<TGlTexture*>(run.Texture.get())) t->Queued = false;
    static_cast<TGlVertexBuffer&>(*run.Stream).Queued = false;
  }
  gl.runs.clear();
  gl.draws.clear();
  gl.currentRun = -1;
  stateChanged_ = true;
}

}  // namespace vz
