// The render device on OpenGL 3.3 core. One shader program reproduces the fixed-function
// pipeline the game was drawn with: per-vertex lighting in camera space, texture stage 0 with its
// modulate and select operations, blending, depth test and culling, all driven by the persistent
// states of TRenderDevice.
//
// The device draws into a back buffer of its own (a framebuffer object of the size it was made
// with); Present copies the frame to the window, scaled to fit it with its proportions kept
// (black bars fill the rest), and keeps it for ReadPresentedFrame. Resources made by this device
// must be used only with it; resources that outlive the device stay valid as memory but no longer
// reach OpenGL.
#pragma once

#include <memory>
#include <string>

#include "platform/GlContext.h"
#include "platform/RenderDevice.h"
#include "platform/RenderDeviceState.h"

namespace vz {

class TGlDevice final : public TRenderDevice {
 public:
  // Makes a device drawing a width x height back buffer, shown in `context`'s window. The
  // context must be current and must outlive the device. Returns null, with the reason in
  // *error, when the shaders or framebuffers cannot be made.
  static std::unique_ptr<TGlDevice> Create(TGlContext& context, int width, int height,
                                           std::string* error);
  ~TGlDevice() override;
  TGlDevice(const TGlDevice&) = delete;
  TGlDevice& operator=(const TGlDevice&) = delete;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool SupportsTextureFormat(TFormat format) const override;
  TResult CreateVertexBuffer(std::uint32_t length, std::uint32_t fvf,
                             TVertexBufferRef* buffer) override;
  TResult CreateTexture(int width, int height, TFormat format, TTextureRef* texture) override;
  void Clear(TColor color, float z) override;
  TResult BeginScene() override { return state_.BeginScene(); }
  TResult EndScene() override { return state_.EndScene(); }
  TResult Present() override;
  TImage ReadPresentedFrame() override;
  void SetTransform(TTransformState state, const TMatrix& matrix) override {
    state_.SetTransform(state, matrix);
  }
  void SetMaterial(const TMaterial& material) override { state_.SetMaterial(material); }
  void SetLight(std::uint32_t index, const TLight& light) override {
    state_.SetLight(index, light);
  }
  TResult LightEnable(std::uint32_t index, bool enable) override {
    return state_.LightEnable(index, enable);
  }
  TResult SetRenderState(TRenderState state, std::uint32_t value) override {
    return state_.SetRenderState(state, value);
  }
  TResult SetTexture(std::uint32_t stage, const TTextureRef& texture) override;
  TResult SetTextureStageState(std::uint32_t stage, TTextureStageState state,
                               std::uint32_t value) override {
    return state_.SetTextureStageState(stage, state, value);
  }
  TResult SetVertexShader(std::uint32_t fvf) override { return state_.SetVertexShader(fvf); }
  TResult SetStreamSource(std::uint32_t stream, const TVertexBufferRef& buffer,
                          std::uint32_t stride) override;
  TResult DrawPrimitive(TPrimitiveType type, std::uint32_t startVertex,
                        std::uint32_t count) override;

 private:
  struct TGl;  // OpenGL object names and uniform locations

  TGlDevice(TGlContext& context, int width, int height);
  bool Init(std::string* error);
  void ApplyPipeline();

  TGlContext& context_;
  int width_, height_;
  std::unique_ptr<TGl> gl_;
  TDeviceState state_;
  bool presented_ = false;
  // Shared with every resource of this device; false once the device is gone.
  std::shared_ptr<bool> alive_;
};

}  // namespace vz
