// A render device that draws nothing and remembers everything: every call with its arguments
// and result, and for each draw the whole state it was made in and the vertices it read. Vertex
// buffers and textures keep their contents in memory as on any device. Tests use it to check what
// the drawing code asks for (how many draws, in which states, with which transforms) without a
// window or OpenGL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RenderDevice.h"
#include "platform/RenderDeviceState.h"

namespace vz {

enum class TCallKind {
  CreateVertexBuffer,
  CreateTexture,
  Clear,
  BeginScene,
  EndScene,
  Present,
  BeginLayer,
  EndLayer,
  SetTransform,
  SetMaterial,
  SetLight,
  LightEnable,
  SetRenderState,
  SetTexture,
  SetTextureStageState,
  SetVertexShader,
  SetStreamSource,
  DrawPrimitive,
};

// One call. The fields a kind does not use keep their defaults.
struct TDeviceCall {
  TCallKind Kind{};
  // The first argument: render-state, stage-state or transform number, light index, stage,
  // stream, primitive type, vertex format, buffer length or texture width.
  std::uint32_t Code = 0;
  // The second: the state's value, enable flag, stride, start vertex, clear colour or texture
  // height.
  std::uint32_t Value = 0;
  // The third: primitive count, the stage state's value, or the texture format.
  std::uint32_t Count = 0;
  float Z = 0;  // Clear's depth
  TMatrix Matrix;
  TMaterial Material;
  TLight Light;
  const void* Resource = nullptr;  // the texture or buffer created, set or drawn from
  TResult Result = kResultOk;
};

// One draw that went ahead, with the state it saw.
struct TDrawRecord {
  TPrimitiveType Type = PtTriangleList;
  std::uint32_t StartVertex = 0;
  std::uint32_t Count = 0;
  TPipelineState State;
  const TTexture* Texture = nullptr;
  const TVertexBuffer* Stream = nullptr;
  std::vector<std::uint8_t> Vertices;  // the bytes the draw read, from its first vertex on
};

class TRecordingDevice final : public TRenderDevice {
 public:
  explicit TRecordingDevice(int width = 640, int height = 480,
                            std::vector<TFormat> textureFormats = {FormatA8R8G8B8, FormatA4R4G4B4,
                                                                   FormatA1R5G5B5});

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  TResult ResizeBackBuffer(int width, int height) override;
  bool SupportsTextureFormat(TFormat format) const override;
  TResult CreateVertexBuffer(std::uint32_t length, std::uint32_t fvf,
                             TVertexBufferRef* buffer) override;
  TResult CreateTexture(int width, int height, TFormat format, TTextureRef* texture) override;
  void Clear(TColor color, float z) override;
  TResult BeginScene() override;
  TResult EndScene() override;
  TResult Present() override;
  TImage ReadPresentedFrame() override { return {}; }
  // Recorded; every draw of the layer is carried out (and recorded) as any other.
  void BeginLayer() override;
  void EndLayer() override;
  void SetTransform(TTransformState state, const TMatrix& matrix) override;
  void SetMaterial(const TMaterial& material) override;
  void SetLight(std::uint32_t index, const TLight& light) override;
  TResult LightEnable(std::uint32_t index, bool enable) override;
  TResult SetRenderState(TRenderState state, std::uint32_t value) override;
  TResult SetTexture(std::uint32_t stage, const TTextureRef& texture) override;
  TResult SetTextureStageState(std::uint32_t stage, TTextureStageState state,
                               std::uint32_t value) override;
  TResult SetVertexShader(std::uint32_t fvf) override;
  TResult SetStreamSource(std::uint32_t stream, const TVertexBufferRef& buffer,
                          std::uint32_t stride) override;
  TResult DrawPrimitive(TPrimitiveType type, std::uint32_t startVertex,
                        std::uint32_t count) override;

  // Makes every following CreateVertexBuffer and CreateTexture fail with `result` (kResultOk
  // lets them succeed again), to test the callers' failure paths.
  void FailCreates(TResult result) { createResult_ = result; }

  const std::vector<TDeviceCall>& Calls() const { return calls_; }
  const std::vector<TDrawRecord>& Draws() const { return draws_; }
  int CountCalls(TCallKind kind) const;
  // The calls as text, one line each, such as "SetRenderState Lighting 0" or
  // "DrawPrimitive TriangleStrip 0 2".
  std::vector<std::string> Trace() const;
  // Forgets the calls and draws so far; the device state stays.
  void ClearRecord();

  // The state in force now.
  const TDeviceState& State() const { return state_; }

 private:
  TDeviceCall& Record(TCallKind kind, TResult result = kResultOk);

  int width_, height_;
  std::vector<TFormat> textureFormats_;
  TResult createResult_ = kResultOk;
  TDeviceState state_;
  std::vector<TDeviceCall> calls_;
  std::vector<TDrawRecord> draws_;
};

// One call as a line of text (the format of TRecordingDevice::Trace).
std::string DescribeCall(const TDeviceCall& call);

}  // namespace vz
