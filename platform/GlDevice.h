// The render device on OpenGL 3.3 core. It reproduces the fixed-function pipeline the game was
// drawn with: per-vertex lighting in camera space, texture stage 0 with its modulate and select
// operations, blending, depth test and culling, all driven by the persistent states of
// TRenderDevice.
//
// What a frame costs is kept to what it shows:
// - Draws are queued, not issued at once. A draw whose whole state (everything but the world
//   matrix) and vertex range equal an earlier queued draw's joins it: the queue is drawn as one
//   instanced OpenGL draw per run, the world matrices riding along per instance. A draw joins an
//   earlier run past later ones only when it and every run in between are opaque and depth
//   tested, where the order cannot change the picture; with blending the order stays as called.
//   The queue is drawn before anything that could change what it reads (an Unlock of a buffer or
//   texture it uses, Clear, Present) and when the device goes.
// - Each combination of states in use gets a shader program of its own, compiled the first time
//   it is needed and kept: no program branches on a state at each vertex or pixel.
// - OpenGL state and uniforms are sent only when they differ from what OpenGL already holds.
// - A triangle-list range is drawn through an index list made once per range (and again after
//   its bytes change), so each distinct vertex is shaded once.
// - The layer (BeginLayer .. EndLayer) is drawn once and kept: its colour and depth are copied
//   into storage of their own, and a later frame whose layer is queued exactly as that one was
//   (every run's state, each draw's matrices, the contents' serial numbers of every texture and
//   buffer, the Clear before it) copies them back instead of drawing it.
//
// The device draws into a back buffer of its own (a framebuffer object of the size it was made
// with or last resized to); Present copies the frame to the window, scaled to fit it with its
// proportions kept (black bars fill the rest), and the frame just shown stays readable for
// ReadPresentedFrame until the next one is begun (its Clear carried out, or its first draws or
// kept layer put in). Drawing an unscaled frame
// straight into the window instead was tried and costs more on Mesa's software renderer under X:
// the kept layer must then be copied into the window's framebuffer, and a copy to or from it takes
// Mesa's general blit path (3 to 6 ms for a 704 x 528 frame, colour or depth alike, whatever the
// formats), where a copy between two framebuffers of the device's own is a plain memory copy (about
// 0.13 ms for colour and depth) and the present pass 0.3 to 0.5 ms: an idle menu measured 0.54 of
// a core against about 0.24 drawn this way. Resources made by this device must be used only with
// it; resources that outlive the device stay valid as memory but no longer reach OpenGL.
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
  TResult ResizeBackBuffer(int width, int height) override;
  bool SupportsTextureFormat(TFormat format) const override;
  TResult CreateVertexBuffer(std::uint32_t length, std::uint32_t fvf,
                             TVertexBufferRef* buffer) override;
  TResult CreateTexture(int width, int height, TFormat format, TTextureRef* texture) override;
  void Clear(TColor color, float z) override;
  TResult BeginScene() override { return state_.BeginScene(); }
  TResult EndScene() override { return state_.EndScene(); }
  TResult Present() override;
  TImage ReadPresentedFrame() override;
  void FinishDrawing() override;
  void SetTransform(TTransformState state, const TMatrix& matrix) override {
    // The world matrix travels with each draw; the others are part of a run's state.
    if (state != TTransformState::World) stateChanged_ = true;
    state_.SetTransform(state, matrix);
  }
  void SetMaterial(const TMaterial& material) override {
    stateChanged_ = true;
    state_.SetMaterial(material);
  }
  void SetLight(std::uint32_t index, const TLight& light) override {
    stateChanged_ = true;
    state_.SetLight(index, light);
  }
  TResult LightEnable(std::uint32_t index, bool enable) override {
    stateChanged_ = true;
    return state_.LightEnable(index, enable);
  }
  TResult SetRenderState(TRenderState state, std::uint32_t value) override {
    stateChanged_ = true;
    return state_.SetRenderState(state, value);
  }
  TResult SetTexture(std::uint32_t stage, const TTextureRef& texture) override;
  TResult SetTextureStageState(std::uint32_t stage, TTextureStageState state,
                               std::uint32_t value) override {
    stateChanged_ = true;
    return state_.SetTextureStageState(stage, state, value);
  }
  TResult SetVertexShader(std::uint32_t fvf) override {
    stateChanged_ = true;
    return state_.SetVertexShader(fvf);
  }
  TResult SetStreamSource(std::uint32_t stream, const TVertexBufferRef& buffer,
                          std::uint32_t stride) override;
  TResult DrawPrimitive(TPrimitiveType type, std::uint32_t startVertex,
                        std::uint32_t count) override;
  void BeginLayer() override;
  void EndLayer() override;
  TDeviceCounters Counters() const override { return counters_; }

  // Draws every queued draw now. The device calls it itself whenever the order of events needs
  // it; resources call it before they change what a queued draw reads.
  void DrawQueued();
  // Does the Clear that waits, if one does.
  void ClearNow();

  // Shared with every resource of this device: the device to ask to draw the queue, null once
  // it is gone.
  struct TLink {
    TGlDevice* Device;
    // The last serial number given to a resource's contents: each vertex buffer and texture takes
    // a new one when it is made and at each upload, so a serial names one content for good.
    std::uint64_t Serials = 0;
  };

 private:
  struct TGl;  // OpenGL objects, the programs made so far, the queue and what OpenGL holds

  TGlDevice(TGlContext& context, int width, int height);
  bool Init(std::string* error);
  // Gives the back buffer's colour and depth storage the device's size. False when a framebuffer
  // is not complete.
  bool SizeBackBuffer();
  // Empties the queue without drawing it.
  void ForgetQueue();
  // Copies colour and depth between the back buffer being drawn and the saved layer's storage.
  void CopyLayer(bool save);

  TGlContext& context_;
  int width_, height_;
  std::unique_ptr<TGl> gl_;
  TDeviceState state_;
  // A state setter ran since the last draw: the next draw compares its state with the queue's.
  bool stateChanged_ = true;
  bool presented_ = false;
  TDeviceCounters counters_;
  std::shared_ptr<TLink> link_;
};

}  // namespace vz
