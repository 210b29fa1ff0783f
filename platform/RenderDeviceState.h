// The persistent state of a render device, kept the same way by every implementation: the
// values a new device starts with, which values each setter accepts, and when a draw may go
// ahead. The OpenGL device reads it at each draw; the recording device copies it into its log.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/RenderDevice.h"

namespace vz {

struct TLightSlot {
  TLight Light;
  bool Enabled = false;
};

// Everything a draw depends on except the bound resources.
struct TPipelineState {
  static constexpr std::size_t kRenderStates = static_cast<std::size_t>(TRenderState::Count);
  static constexpr std::size_t kStageStates = static_cast<std::size_t>(TTextureStageState::Count);

  std::array<std::uint32_t, kRenderStates> RenderStates{};
  std::array<std::uint32_t, kStageStates> StageStates{};
  TMatrix World, View, Projection;
  TMaterial Material;
  std::map<std::uint32_t, TLightSlot> Lights;  // every index ever set or enabled
  std::uint32_t Fvf = 0;                       // 0 until SetVertexShader
  std::uint32_t Stride = 0;

  std::uint32_t Get(TRenderState s) const { return RenderStates[static_cast<std::size_t>(s)]; }
  std::uint32_t Get(TTextureStageState s) const { return StageStates[static_cast<std::size_t>(s)]; }
  bool IsOn(TRenderState s) const { return Get(s) != 0; }
  // The enabled lights in index order.
  std::vector<TLight> EnabledLights() const;
};

// The whole state of a device, with the checks of each setter. A fresh value is a new device.
class TDeviceState {
 public:
  TDeviceState();

  const TPipelineState& Pipeline() const { return pipeline_; }
  const TTextureRef& Texture() const { return texture_; }
  const TVertexBufferRef& Stream() const { return stream_; }
  bool InScene() const { return inScene_; }

  // The setters of TRenderDevice, with its results.
  TResult BeginScene();
  TResult EndScene();
  void SetTransform(TTransformState state, const TMatrix& matrix);
  void SetMaterial(const TMaterial& material) { pipeline_.Material = material; }
  void SetLight(std::uint32_t index, const TLight& light);
  TResult LightEnable(std::uint32_t index, bool enable);
  TResult SetRenderState(TRenderState state, std::uint32_t value);
  TResult SetTexture(std::uint32_t stage, const TTextureRef& texture);
  TResult SetTextureStageState(std::uint32_t stage, TTextureStageState state, std::uint32_t value);
  TResult SetVertexShader(std::uint32_t fvf);
  TResult SetStreamSource(std::uint32_t stream, const TVertexBufferRef& buffer,
                          std::uint32_t stride);

  // kResultOk when DrawPrimitive with these arguments may draw in the current state.
  TResult CheckDraw(TPrimitiveType type, std::uint32_t startVertex, std::uint32_t count) const;

 private:
  TPipelineState pipeline_;
  TTextureRef texture_;
  TVertexBufferRef stream_;
  bool inScene_ = false;
};

}  // namespace vz
