// The render device: the one door through which the game draws. It offers the operations of the
// Direct3D 8 device the game was designed around, with the same arguments and the same meanings,
// so the drawing code reads as its algorithms are written:
//
// - Persistent state. A render state, texture-stage state, transform, material, light, texture,
//   vertex format or stream set once stays in force until it is set again. A new device starts
//   with the states listed at TRenderState and TTextureStageState.
// - Resources are counted references (TVertexBufferRef, TTextureRef). The device keeps its own
//   reference to what is bound to it, so dropping a caller's reference while the resource is still
//   set on the device is safe. "Drop" a field with `field.reset()`; that is safe on an empty field.
// - Vertex buffers and textures are arrays in main memory that the caller fills between Lock and
//   Unlock (LockRect and UnlockRect); Unlock hands the written bytes to the renderer.
// - Operations that Direct3D lets fail return a TResult (negative = failure); operations that
//   cannot fail return nothing.
//
// Two implementations exist: TGlDevice draws with OpenGL (platform/GlDevice.h), TRecordingDevice
// records every call for the tests (platform/RecordingDevice.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "platform/LiveCount.h"
#include "platform/Matrix.h"

namespace vz {

// ---- Result codes -------------------------------------------------------------------------------

// A 32-bit result code as the device reports it: 0 for success, negative for failure. The
// failure codes are those the game's error texts know.
using TResult = std::int32_t;

inline constexpr TResult kResultOk = 0;
inline constexpr TResult kResultFail = static_cast<TResult>(0x80004005U);  // undetermined error
inline constexpr TResult kResultOutOfMemory = static_cast<TResult>(0x8007000EU);
inline constexpr TResult kResultInvalidCall = static_cast<TResult>(0x8876086CU);

inline bool Succeeded(TResult r) { return r >= 0; }
inline bool Failed(TResult r) { return r < 0; }

// ---- Colours, materials and lights --------------------------------------------------------------

// A packed 32-bit colour: alpha in the top byte, then red, green, blue. Stored little-endian, so
// its bytes in memory are blue, green, red, alpha.
using TColor = std::uint32_t;

constexpr TColor ColorArgb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a & 0xFFU) << 24 | (r & 0xFFU) << 16 | (g & 0xFFU) << 8 | (b & 0xFFU);
}
constexpr std::uint32_t ColorAlpha(TColor c) { return c >> 24; }
constexpr std::uint32_t ColorRed(TColor c) { return (c >> 16) & 0xFFU; }
constexpr std::uint32_t ColorGreen(TColor c) { return (c >> 8) & 0xFFU; }
constexpr std::uint32_t ColorBlue(TColor c) { return c & 0xFFU; }

// A colour of four floats, 0..1 per channel in the usual case (lights may go beyond).
struct TColorValue {
  float r = 0, g = 0, b = 0, a = 0;
  bool operator==(const TColorValue&) const = default;
};

// The surface of what is drawn next under lighting. Power is the specular exponent.
struct TMaterial {
  TColorValue Diffuse, Ambient, Specular, Emissive;
  float Power = 0;
  bool operator==(const TMaterial&) const = default;
};

enum TLightType : std::uint32_t {
  LightPoint = 1,
  LightDirectional = 3,
};

// A light in world space. A directional light shines along Direction from infinitely far; a
// point light shines from Position up to Range units, attenuated by
// 1 / (Attenuation0 + Attenuation1 * d + Attenuation2 * d * d) at distance d.
struct TLight {
  TLightType Type = LightDirectional;
  TColorValue Diffuse, Specular, Ambient;
  TVector3 Position;
  TVector3 Direction;
  float Range = 0;
  float Attenuation0 = 0, Attenuation1 = 0, Attenuation2 = 0;
  bool operator==(const TLight& o) const;
};

// The light a light index holds when it is enabled without ever having been set: white,
// directional, shining along +z.
TLight DefaultLight();

// ---- State names and values ---------------------------------------------------------------------

enum class TTransformState : std::uint32_t {
  View = 2,
  Projection = 3,
  World = 256,
};

// Render states, each with the value a new device starts with.
enum class TRenderState : std::uint32_t {
  ZEnable,           // bool: depth test (less-or-equal) with depth writes; initially on
  FillMode,          // TFill; accepted and recorded, always drawn solid; initially FillSolid
  ShadeMode,         // TShade; accepted and recorded, always Gouraud; initially ShadeGouraud
  DitherEnable,      // bool; accepted and recorded, no effect; initially off
  AlphaBlendEnable,  // bool; initially off
  SrcBlend,          // TBlend; initially BlendOne
  DestBlend,         // TBlend; initially BlendZero
  CullMode,          // TCull; initially CullCounterClockwise
  Lighting,          // bool; initially on
  SpecularEnable,    // bool: add the lit specular colour after texturing; initially off
  NormalizeNormals,  // bool: renormalise normals after the world-view transform; initially off
  Ambient,           // TColor: the global ambient light; initially 0
  Count
};

enum TBlend : std::uint32_t {
  BlendZero = 1,
  BlendOne = 2,
  BlendSrcColor = 3,
  BlendInvSrcColor = 4,
  BlendSrcAlpha = 5,
  BlendInvSrcAlpha = 6,
  BlendDestAlpha = 7,
  BlendInvDestAlpha = 8,
  BlendDestColor = 9,
  BlendInvDestColor = 10,
};

// Which screen winding is culled: CullCounterClockwise removes triangles whose vertices run
// counter-clockwise as the viewer sees them.
enum TCull : std::uint32_t {
  CullNone = 1,
  CullClockwise = 2,
  CullCounterClockwise = 3,
};

enum TShade : std::uint32_t { ShadeFlat = 1, ShadeGouraud = 2 };
enum TFill : std::uint32_t { FillPoint = 1, FillWireframe = 2, FillSolid = 3 };

// States of texture stage 0, each with the value a new device starts with.
enum class TTextureStageState : std::uint32_t {
  ColorOp,    // TTextureOp; initially TopModulate
  ColorArg1,  // TTextureArg; initially TaTexture
  ColorArg2,  // TTextureArg; initially TaCurrent (the diffuse colour on stage 0)
  AlphaOp,    // TTextureOp; initially TopSelectArg1
  AlphaArg1,  // TTextureArg; initially TaTexture
  AlphaArg2,  // TTextureArg; initially TaCurrent
  MagFilter,  // TTextureFilter; initially TexfLinear
  MinFilter,  // TTextureFilter; initially TexfLinear
  Count
};

// Stage operations. TopDisable on the colour turns the stage off: the result is the diffuse
// colour and alpha, untextured.
enum TTextureOp : std::uint32_t {
  TopDisable = 1,
  TopSelectArg1 = 2,
  TopSelectArg2 = 3,
  TopModulate = 4,
};

// Stage arguments. On stage 0 the current colour is the diffuse colour. Without a texture bound,
// a stage whose first colour argument is the texture (and whose colour operation is not
// TopSelectArg2) is not processed at all: it passes the diffuse colour and alpha on, so an
// untextured quad shows its vertex colour and opacity. Any other stage reads the missing texture
// as opaque white.
enum TTextureArg : std::uint32_t {
  TaDiffuse = 0,
  TaCurrent = 1,
  TaTexture = 2,
};

// Texture filters. Only the top level of a texture exists, so there is no mip filter.
enum TTextureFilter : std::uint32_t {
  TexfPoint = 1,
  TexfLinear = 2,
};

enum TPrimitiveType : std::uint32_t {
  PtTriangleList = 4,   // count triangles of three vertices each
  PtTriangleStrip = 5,  // count triangles from count + 2 vertices
};

// ---- Vertex formats -----------------------------------------------------------------------------

// A vertex format code is a set of the flags below, in this order in the vertex record:
// position (3 floats), normal (3 floats), diffuse TColor, then one pair of texture
// coordinates u, v (2 floats) per set.
enum TFvfFlag : std::uint32_t {
  FvfXyz = 0x002,
  FvfNormal = 0x010,
  FvfDiffuse = 0x040,
  FvfTex1 = 0x100,
};

// The three formats the game uses.
inline constexpr std::uint32_t kFvfPlain = FvfXyz | FvfNormal;                            // 0x012
inline constexpr std::uint32_t kFvfColored = FvfXyz | FvfDiffuse;                         // 0x042
inline constexpr std::uint32_t kFvfTextured = FvfXyz | FvfNormal | FvfDiffuse | FvfTex1;  // 0x152

// Where each part of a vertex of one format lies, in bytes from the start of the vertex;
// -1 when the format lacks it.
struct TVertexLayout {
  int Normal = -1;
  int Diffuse = -1;
  int TexCoord = -1;
  int Size = 0;  // the whole record
};

// The layout of a format code, or nothing (Size 0) for a code this device cannot draw: it must
// hold a position and at most the parts above, with at most one texture-coordinate set.
TVertexLayout VertexLayout(std::uint32_t fvf);

// ---- Texture formats ----------------------------------------------------------------------------

// Texel formats, with the Direct3D 8 format codes the game stores and logs.
enum TFormat : std::uint32_t {
  FormatUnknown = 0,
  FormatA8R8G8B8 = 21,  // 32 bits: a TColor
  FormatA1R5G5B5 = 25,  // 16 bits: a, rrrrr, ggggg, bbbbb from the top bit down
  FormatA4R4G4B4 = 26,  // 16 bits: aaaa, rrrr, gggg, bbbb from the top bit down
};

// Bytes per texel of a format the devices offer; 0 for any other.
int TexelSize(TFormat format);
// Converts a TColor to a texel of the format: each channel keeps its top bits; the one alpha bit
// of A1R5G5B5 is set for alpha 128 and above.
std::uint32_t EncodeTexel(TFormat format, TColor color);
// The TColor a texel stands for, each channel widened by repeating its bits (0xF -> 0xFF).
TColor DecodeTexel(TFormat format, std::uint32_t texel);

// ---- Resources ----------------------------------------------------------------------------------

// A vertex buffer: Length bytes of vertices of one format, kept in main memory. The renderer
// sees what the last Unlock handed over.
class TVertexBuffer : public TLiveCount<TVertexBuffer> {
 public:
  TVertexBuffer(std::uint32_t length, std::uint32_t fvf);
  virtual ~TVertexBuffer() = default;
  TVertexBuffer(const TVertexBuffer&) = delete;
  TVertexBuffer& operator=(const TVertexBuffer&) = delete;

  std::uint32_t Length() const { return length_; }
  std::uint32_t Fvf() const { return fvf_; }

  // Gives writable memory for `size` bytes from `offset` (size 0: up to the end) in *data.
  // A range outside the buffer is kResultInvalidCall and leaves *data null. Locks may overlap;
  // the buffer stays locked until Unlock.
  TResult Lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** data);
  // Hands every byte locked since the last Unlock to the renderer. kResultInvalidCall when the
  // buffer is not locked.
  TResult Unlock();
  bool IsLocked() const { return locked_; }

  // The buffer's bytes as the caller last wrote them.
  std::span<const std::uint8_t> Bytes() const { return {bytes_.get(), length_}; }

 protected:
  // Called by Unlock with the range to hand over; the OpenGL buffer uploads it.
  virtual void Upload(std::uint32_t /*offset*/, std::uint32_t /*size*/) {}

 private:
  // Zeroed memory from the system: the pages of a large buffer cost nothing until written.
  struct TFree {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t[], TFree> bytes_;
  std::uint32_t length_;
  std::uint32_t fvf_;
  bool locked_ = false;
  std::uint32_t dirtyBegin_ = 0, dirtyEnd_ = 0;
};

// What LockRect gives: the address of texel row 0 and the distance in bytes between rows.
struct TLockedRect {
  std::int32_t Pitch = 0;
  std::uint8_t* Bits = nullptr;
};

// A texture of one level, Width x Height texels of one format, all zero until written. Texel row
// 0 is v = 0 and column 0 is u = 0. The texels are kept in main memory until UnlockRect hands them
// over; a device that keeps its own copy of them may then let the main-memory copy go (Bytes() is
// empty), and LockRect brings it back with the texels as they were. WriteRows writes some rows
// without a main-memory copy of the others, where the device keeps its own.
class TTexture : public TLiveCount<TTexture> {
 public:
  TTexture(int width, int height, TFormat format);
  virtual ~TTexture() = default;
  TTexture(const TTexture&) = delete;
  TTexture& operator=(const TTexture&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  TFormat Format() const { return format_; }
  std::int32_t Pitch() const { return width_ * TexelSize(format_); }

  // Locks the whole texture for writing. kResultInvalidCall when it is locked already.
  TResult LockRect(TLockedRect* locked);
  // Hands the texels to the renderer. kResultInvalidCall when the texture is not locked.
  TResult UnlockRect();
  // Writes rows first .. first + n - 1 with `rows`, n whole rows of Pitch() bytes each, and hands
  // them to the renderer, as LockRect, a copy and UnlockRect would; but where there is no
  // main-memory copy and the device keeps its own, none is made, and the rows of a new texture
  // never written are left undefined there. kResultInvalidCall while the texture is locked, or
  // when the rows are not whole or not all inside it.
  TResult WriteRows(int first, std::span<const std::uint8_t> rows);
  bool IsLocked() const { return locked_; }

  // The texel at column x of row `row`, as stored, and widened to a TColor. Only while the
  // main-memory copy is there (out of range otherwise).
  std::uint32_t Texel(int x, int row) const;
  TColor TexelColor(int x, int row) const { return DecodeTexel(format_, Texel(x, row)); }
  std::span<const std::uint8_t> Bytes() const { return texels_; }

 protected:
  // Called by UnlockRect; the OpenGL texture uploads its texels, then drops them.
  virtual void Upload() {}
  // Called by WriteRows when there is no main-memory copy, with its rows. A device that keeps its
  // own copy takes them into it; otherwise (this default) the main-memory copy is made, the rows
  // put in and the whole handed over.
  virtual void UploadRows(int first, std::span<const std::uint8_t> rows);
  // Called by LockRect when there is no main-memory copy (none made yet, or dropped), to fill it.
  virtual void Download(std::span<std::uint8_t> /*texels*/) {}
  // Lets the main-memory copy go.
  void DropTexels() { std::vector<std::uint8_t>().swap(texels_); }

 private:
  // Makes the main-memory copy where there is none: zeros, or what the device holds.
  void HoldTexels();
  // Puts rows from `first` on into the main-memory copy and hands the whole over.
  void PutRows(int first, std::span<const std::uint8_t> rows);

  int width_, height_;
  TFormat format_;
  std::vector<std::uint8_t> texels_;
  bool locked_ = false;
};

using TVertexBufferRef = std::shared_ptr<TVertexBuffer>;
using TTextureRef = std::shared_ptr<TTexture>;

// A picture read back from a device: Width x Height pixels of four bytes red, green, blue, alpha,
// rows from the top of the screen down.
struct TImage {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Rgba;

  bool Empty() const { return Rgba.empty(); }
  // The pixel at column x, row y (0 = top) as a TColor.
  TColor Pixel(int x, int y) const;
};

// ---- The device ---------------------------------------------------------------------------------

// What a device has done since it was made, for time demos and benchmarks: the draws it handed
// to the renderer (after merging), the state changes it sent (programs, textures, uniforms,
// fixed states, vertex layouts), and the frames presented.
struct TDeviceCounters {
  std::uint64_t Draws = 0;
  std::uint64_t StateChanges = 0;
  std::uint64_t Frames = 0;
  std::uint64_t LayersRestored = 0;  // layers put back from their copy instead of drawn
};

class TRenderDevice {
 public:
  virtual ~TRenderDevice() = default;

  // The size of the back buffer in pixels; the whole of it is the viewport.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The back buffer (and the viewport with it) becomes width x height pixels: the window it is
  // shown in changed its size. Resources and states stay as they are; the picture shown last can
  // no longer be read back. kResultInvalidCall for a size without pixels.
  virtual TResult ResizeBackBuffer(int width, int height) = 0;

  // Whether CreateTexture accepts the format.
  virtual bool SupportsTextureFormat(TFormat format) const = 0;

  // A vertex buffer of `length` bytes (zeroed) for vertices of format `fvf`. kResultInvalidCall
  // for a length of 0 or a format VertexLayout does not know; *buffer is empty on failure.
  virtual TResult CreateVertexBuffer(std::uint32_t length, std::uint32_t fvf,
                                     TVertexBufferRef* buffer) = 0;
  // A texture of one level (zeroed). kResultInvalidCall for a size below 1 or a format the
  // device does not support; *texture is empty on failure.
  virtual TResult CreateTexture(int width, int height, TFormat format, TTextureRef* texture) = 0;

  // Fills the whole back buffer with `color` and the depth buffer with `z` (1.0 = farthest).
  virtual void Clear(TColor color, float z) = 0;
  // Bracket the drawing of one frame. Draws outside a scene are still carried out.
  virtual TResult BeginScene() = 0;
  virtual TResult EndScene() = 0;
  // Shows the frame drawn since the last Present. The back buffer's contents are undefined
  // afterwards; each frame starts with Clear.
  virtual TResult Present() = 0;
  // The last presented frame, read before the next frame is drawn into the back buffer (empty
  // before the first Present, once the next frame has begun, and on a device that does not
  // draw).
  virtual TImage ReadPresentedFrame() = 0;
  // Waits until everything asked of the device so far is drawn. A driver may go on drawing a
  // frame after Present returns (a browser's GPU process does), so a time demo calls this before
  // it takes a frame's time: else the next frame's time would take in the rest of this one.
  virtual void FinishDrawing() {}

  // Row-vector matrices: a vertex v lands at v * World * View * Projection. The projection maps
  // visible depth to 0..w.
  virtual void SetTransform(TTransformState state, const TMatrix& matrix) = 0;
  virtual void SetMaterial(const TMaterial& material) = 0;
  // Stores a light at `index`; it shines only while enabled. Lights are given in world space and
  // are seen through the view in force at each draw.
  virtual void SetLight(std::uint32_t index, const TLight& light) = 0;
  // Switches the light at `index` on or off (an index never set gets DefaultLight()). At most
  // kMaxActiveLights are on at once: enabling one more is kResultInvalidCall.
  virtual TResult LightEnable(std::uint32_t index, bool enable) = 0;
  static constexpr int kMaxActiveLights = 8;

  // kResultInvalidCall for a value the state cannot take (the state keeps its value).
  virtual TResult SetRenderState(TRenderState state, std::uint32_t value) = 0;
  // Binds a texture (or none: an empty reference) to `stage`; only stage 0 exists.
  virtual TResult SetTexture(std::uint32_t stage, const TTextureRef& texture) = 0;
  virtual TResult SetTextureStageState(std::uint32_t stage, TTextureStageState state,
                                       std::uint32_t value) = 0;
  // The format of the vertices the next draws read.
  virtual TResult SetVertexShader(std::uint32_t fvf) = 0;
  // Binds a buffer (or none) as stream 0, its vertices `stride` bytes apart.
  virtual TResult SetStreamSource(std::uint32_t stream, const TVertexBufferRef& buffer,
                                  std::uint32_t stride) = 0;

  // Draws `count` triangles from the vertices of stream 0 starting at `startVertex`, with every
  // state in force. kResultInvalidCall, drawing nothing, when no stream or format is set or the
  // vertices run past the end of the buffer.
  virtual TResult DrawPrimitive(TPrimitiveType type, std::uint32_t startVertex,
                                std::uint32_t count) = 0;

  // Bracket the layer of a frame: the draws that are usually the same from one frame to the next
  // (a background, the settled pieces of a scene), made right after Clear and before anything
  // that moves. A device may keep a copy of the colour and depth the layer's draws left and, on a
  // later frame whose layer is the same in every respect (the Clear before it, every draw with
  // its states, transforms, textures and vertices, the back buffer's size), put the copy back
  // instead of drawing them again. The picture is the same either way; a layer whose draws
  // follow other draws, or that changes a resource it has drawn with, is simply drawn. One layer
  // per frame; EndLayer without BeginLayer does nothing.
  virtual void BeginLayer() {}
  virtual void EndLayer() {}

  // The counts so far; all zero on a device that does not draw.
  virtual TDeviceCounters Counters() const { return {}; }
};

// How many vertices `count` primitives of `type` read.
std::uint32_t PrimitiveVertexCount(TPrimitiveType type, std::uint32_t count);

}  // namespace vz
