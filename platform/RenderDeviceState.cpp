/*
 * Holds the values that draws depend on and refuses a bad setting before it is stored, so a failed
 * call leaves the previous state in place. The constructor fills the pipeline directly, while
 * later changes to render and stage states pass through the AcceptsValue overloads. Settings that
 * only make sense together, such as stride against vertex format, are not compared when set.
 * CheckDraw compares them at draw time, so callers may set them in any order.
 */
#include "platform/RenderDeviceState.h"

namespace vz {

// Walks the map, so lights come out by ascending index: with 5 and 2 enabled, light 2 is first.
// The indices themselves are not returned.
std::vector<TLight> TPipelineState::EnabledLights() const {
  std::vector<TLight> lights;
  for (const auto& [index, slot] : Lights) {
    if (slot.Enabled) lights.push_back(slot.Light);
  }
  return lights;
}

TDeviceState::TDeviceState() {
  auto set = [this](TRenderState s, std::uint32_t v) {
    pipeline_.RenderStates[static_cast<std::size_t>(s)] = v;
  };
  set(TRenderState::ZEnable, 1);
  set(TRenderState::FillMode, FillSolid);
  set(TRenderState::ShadeMode, ShadeGouraud);
  set(TRenderState::DitherEnable, 0);
  set(TRenderState::AlphaBlendEnable, 0);
  set(TRenderState::SrcBlend, BlendOne);
  set(TRenderState::DestBlend, BlendZero);
  set(TRenderState::CullMode, CullCounterClockwise);
  set(TRenderState::Lighting, 1);
  set(TRenderState::SpecularEnable, 0);
  set(TRenderState::NormalizeNormals, 0);
  set(TRenderState::Ambient, 0);

  auto stage = [this](TTextureStageState s, std::uint32_t v) {
    pipeline_.StageStates[static_cast<std::size_t>(s)] = v;
  };
  // Colour starts as texture times current, while alpha is the texture's alone. AlphaArg2 has no
  // effect until AlphaOp is changed to an operation that reads it.
  stage(TTextureStageState::ColorOp, TopModulate);
  stage(TTextureStageState::ColorArg1, TaTexture);
  stage(TTextureStageState::ColorArg2, TaCurrent);
  stage(TTextureStageState::AlphaOp, TopSelectArg1);
  stage(TTextureStageState::AlphaArg1, TaTexture);
  stage(TTextureStageState::AlphaArg2, TaCurrent);
  stage(TTextureStageState::MagFilter, TexfLinear);
  stage(TTextureStageState::MinFilter, TexfLinear);

  pipeline_.World = pipeline_.View = pipeline_.Projection = MatrixIdentity();
}

// Scenes do not nest: a second call fails and leaves the open scene open.
TResult TDeviceState::BeginScene() {
  if (inScene_) return kResultInvalidCall;
  inScene_ = true;
  return kResultOk;
}

TResult TDeviceState::EndScene() {
  if (!inScene_) return kResultInvalidCall;
  inScene_ = false;
  return kResultOk;
}

void TDeviceState::SetTransform(TTransformState state, const TMatrix& matrix) {
  switch (state) {
    case TTransformState::World:
      pipeline_.World = matrix;
      break;
    case TTransformState::View:
      pipeline_.View = matrix;
      break;
    case TTransformState::Projection:
      pipeline_.Projection = matrix;
      break;
  }
}

void TDeviceState::SetLight(std::uint32_t index, const TLight& light) {
  // Indexing creates a disabled slot for a new index. Only Light is replaced, so a light that is
  // already on stays on with its new values.
  pipeline_.Lights[index].Light = light;
}

TResult TDeviceState::LightEnable(std::uint32_t index, bool enable) {
  auto found = pipeline_.Lights.find(index);
  // Only a light going from off to on counts against the limit. At the limit, enabling a lit index
  // again succeeds, while another index is refused before a slot is made for it.
  if (enable && (found == pipeline_.Lights.end() || !found->second.Enabled) &&
      static_cast<int>(pipeline_.EnabledLights().size()) >= TRenderDevice::kMaxActiveLights) {
    return kResultInvalidCall;
  }
  if (found == pipeline_.Lights.end()) {
    // An index that was never set gets the default light, even when the call disables it.
    found = pipeline_.Lights.emplace(index, TLightSlot{DefaultLight(), false}).first;
  }
  found->second.Enabled = enable;
  return kResultOk;
}

namespace {

// Both ends are included.
bool InRange(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) { return v >= lo && v <= hi; }

bool AcceptsValue(TRenderState state, std::uint32_t value) {
  switch (state) {
    case TRenderState::SrcBlend:
    case TRenderState::DestBlend:
      return InRange(value, BlendZero, BlendInvDestColor);
    case TRenderState::CullMode:
      return InRange(value, CullNone, CullCounterClockwise);
    case TRenderState::ShadeMode:
      return InRange(value, ShadeFlat, ShadeGouraud);
    case TRenderState::FillMode:
      return InRange(value, FillPoint, FillSolid);
    // Count is the array's length, so using it as an index would write one past the end.
    case TRenderState::Count:
      return false;
    default:
      return true;  // switches (any non-zero value is on) and the ambient colour
  }
}

// There is no default case, so a state not listed here falls through to the final false.
bool AcceptsValue(TTextureStageState state, std::uint32_t value) {
  switch (state) {
    case TTextureStageState::ColorOp:
    case TTextureStageState::AlphaOp:
      return InRange(value, TopDisable, TopModulate);
    case TTextureStageState::ColorArg1:
    case TTextureStageState::ColorArg2:
    case TTextureStageState::AlphaArg1:
    case TTextureStageState::AlphaArg2:
      return InRange(value, TaDiffuse, TaTexture);
    case TTextureStageState::MagFilter:
    case TTextureStageState::MinFilter:
      return InRange(value, TexfPoint, TexfLinear);
    case TTextureStageState::Count:
      break;
  }
  return false;
}

}  // namespace

TResult TDeviceState::SetRenderState(TRenderState state, std::uint32_t value) {
  if (!AcceptsValue(state, value)) return kResultInvalidCall;
  pipeline_.RenderStates[static_cast<std::size_t>(state)] = value;
  return kResultOk;
}

TResult TDeviceState::SetTexture(std::uint32_t stage, const TTextureRef& texture) {
  if (stage != 0) return kResultInvalidCall;
  texture_ = texture;
  return kResultOk;
}

TResult TDeviceState::SetTextureStageState(std::uint32_t stage, TTextureStageState state,
                                           std::uint32_t value) {
  if (stage != 0 || !AcceptsValue(state, value)) return kResultInvalidCall;
  pipeline_.StageStates[static_cast<std::size_t>(state)] = value;
  return kResultOk;
}

TResult TDeviceState::SetVertexShader(std::uint32_t fvf) {
  // A layout of size 0 marks a format that cannot be used, and the previous format is then kept.
  if (VertexLayout(fvf).Size == 0) return kResultInvalidCall;
  pipeline_.Fvf = fvf;
  return kResultOk;
}

TResult TDeviceState::SetStreamSource(std::uint32_t stream, const TVertexBufferRef& buffer,
                                      std::uint32_t stride) {
  if (stream != 0) return kResultInvalidCall;
  stream_ = buffer;
  // The stride is stored unchecked because the vertex format may still change before the draw.
  pipeline_.Stride = stride;
  return kResultOk;
}

TResult TDeviceState::CheckDraw(TPrimitiveType type, std::uint32_t startVertex,
                                std::uint32_t count) const {
  if (type != PtTriangleList && type != PtTriangleStrip) return kResultInvalidCall;
  const TVertexLayout layout = VertexLayout(pipeline_.Fvf);
  // Refusing a zero count here also keeps the subtraction below from running with no vertices.
  if (!stream_ || layout.Size == 0 || count == 0) return kResultInvalidCall;
  // A stride larger than the layout is fine; the extra bytes are just skipped between vertices.
  if (pipeline_.Stride < static_cast<std::uint32_t>(layout.Size)) return kResultInvalidCall;
  // Index of the last vertex read, added in 64 bits so that a large start does not wrap. Starting
  // at 3 with 6 vertices gives 8.
  const std::uint64_t last = std::uint64_t{startVertex} + PrimitiveVertexCount(type, count) - 1;
  // The last vertex needs only its layout, not a full stride. With last 8, stride 32 and layout
  // size 24, the buffer must hold 8 * 32 + 24 = 280 bytes.
  if (last * pipeline_.Stride + static_cast<std::uint64_t>(layout.Size) > stream_->Length()) {
    return kResultInvalidCall;
  }
  return kResultOk;
}

}  // namespace vz
