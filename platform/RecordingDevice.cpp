/*
 * Passes state-setting, scene and draw calls to a TDeviceState, which keeps the state in force and
 * judges the fallible ones, then appends each with its result to a list. Creations are judged here
 * instead, from their arguments and the result set by FailCreates. A draw that is accepted also
 * gets a second record holding copies of the pipeline state and vertex bytes, so later changes
 * cannot alter it. The text functions at the end turn recorded calls into lines that can be
 * compared.
 */
#include "platform/RecordingDevice.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vz {

TRecordingDevice::TRecordingDevice(int width, int height, std::vector<TFormat> textureFormats)
    : width_(width), height_(height), textureFormats_(std::move(textureFormats)) {}

// Leaves no entry in calls_, unlike drawing and state calls. A refused size keeps the old one.
TResult TRecordingDevice::ResizeBackBuffer(int width, int height) {
  if (width < 1 || height < 1) return kResultInvalidCall;
  width_ = width;
  height_ = height;
  return kResultOk;
}

bool TRecordingDevice::SupportsTextureFormat(TFormat format) const {
  return std::find(textureFormats_.begin(), textureFormats_.end(), format) != textureFormats_.end();
}

// The reference points into calls_, so it holds only until the next Record or ClearRecord; callers
// fill in their fields at once.
TDeviceCall& TRecordingDevice::Record(TCallKind kind, TResult result) {
  TDeviceCall& call = calls_.emplace_back();
  call.Kind = kind;
  call.Result = result;
  return call;
}

TResult TRecordingDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t fvf,
                                             TVertexBufferRef* buffer) {
  // Emptied first, so on any failure the caller holds no buffer and the recorded Resource is null.
  buffer->reset();
  TResult result = createResult_;
  // Bad arguments override createResult_: a zero length reports kResultInvalidCall even while
  // FailCreates asks for out of memory.
  if (length == 0 || VertexLayout(fvf).Size == 0) result = kResultInvalidCall;
  if (Succeeded(result)) *buffer = std::make_shared<TVertexBuffer>(length, fvf);
  TDeviceCall& call = Record(TCallKind::CreateVertexBuffer, result);
  call.Code = length;
  call.Value = fvf;
  // A bare address for telling resources apart. It does not keep the buffer alive, so it may
  // dangle once the references are gone.
  call.Resource = buffer->get();
  return result;
}

TResult TRecordingDevice::CreateTexture(int width, int height, TFormat format,
                                        TTextureRef* texture) {
  texture->reset();
  TResult result = createResult_;
  if (width < 1 || height < 1 || !SupportsTextureFormat(format)) result = kResultInvalidCall;
  if (Succeeded(result)) *texture = std::make_shared<TTexture>(width, height, format);
  TDeviceCall& call = Record(TCallKind::CreateTexture, result);
  // Refused sizes are recorded too, and the cast wraps negative ones: a width of -1 shows as
  // 4294967295.
  call.Code = static_cast<std::uint32_t>(width);
  call.Value = static_cast<std::uint32_t>(height);
  call.Count = format;
  call.Resource = texture->get();
  return result;
}

void TRecordingDevice::Clear(TColor color, float z) {
  TDeviceCall& call = Record(TCallKind::Clear);
  call.Value = color;
  call.Z = z;
}

TResult TRecordingDevice::BeginScene() {
  // The state's verdict is computed before the entry is added, so a refused call is still
  // recorded, with its failure code.
  return Record(TCallKind::BeginScene, state_.BeginScene()).Result;
}

TResult TRecordingDevice::EndScene() {
  return Record(TCallKind::EndScene, state_.EndScene()).Result;
}

TResult TRecordingDevice::Present() { return Record(TCallKind::Present).Result; }

void TRecordingDevice::BeginLayer() { Record(TCallKind::BeginLayer); }

void TRecordingDevice::EndLayer() { Record(TCallKind::EndLayer); }

void TRecordingDevice::SetTransform(TTransformState state, const TMatrix& matrix) {
  state_.SetTransform(state, matrix);
  TDeviceCall& call = Record(TCallKind::SetTransform);
  call.Code = static_cast<std::uint32_t>(state);
  call.Matrix = matrix;
}

void TRecordingDevice::SetMaterial(const TMaterial& material) {
  state_.SetMaterial(material);
  Record(TCallKind::SetMaterial).Material = material;
}

void TRecordingDevice::SetLight(std::uint32_t index, const TLight& light) {
  state_.SetLight(index, light);
  TDeviceCall& call = Record(TCallKind::SetLight);
  call.Code = index;
  call.Light = light;
}

TResult TRecordingDevice::LightEnable(std::uint32_t index, bool enable) {
  // The index and flag are stored even when the state refuses, so a trace shows which light could
  // not be switched on.
  TDeviceCall& call = Record(TCallKind::LightEnable, state_.LightEnable(index, enable));
  call.Code = index;
  call.Value = enable ? 1 : 0;
  return call.Result;
}

TResult TRecordingDevice::SetRenderState(TRenderState state, std::uint32_t value) {
  TDeviceCall& call = Record(TCallKind::SetRenderState, state_.SetRenderState(state, value));
  call.Code = static_cast<std::uint32_t>(state);
  call.Value = value;
  return call.Result;
}

TResult TRecordingDevice::SetTexture(std::uint32_t stage, const TTextureRef& texture) {
  TDeviceCall& call = Record(TCallKind::SetTexture, state_.SetTexture(stage, texture));
  call.Code = stage;
  call.Resource = texture.get();
  return call.Result;
}

TResult TRecordingDevice::SetTextureStageState(std::uint32_t stage, TTextureStageState state,
                                               std::uint32_t value) {
  TDeviceCall& call =
      Record(TCallKind::SetTextureStageState, state_.SetTextureStageState(stage, state, value));
  // The state number goes first and the stage second, the reverse of the parameters, so that Code
  // selects the state's name in DescribeArguments.
  call.Code = static_cast<std::uint32_t>(state);
  call.Value = stage;
  call.Count = value;
  return call.Result;
}

TResult TRecordingDevice::SetVertexShader(std::uint32_t fvf) {
  TDeviceCall& call = Record(TCallKind::SetVertexShader, state_.SetVertexShader(fvf));
  call.Code = fvf;
  return call.Result;
}

TResult TRecordingDevice::SetStreamSource(std::uint32_t stream, const TVertexBufferRef& buffer,
                                          std::uint32_t stride) {
  TDeviceCall& call =
      Record(TCallKind::SetStreamSource, state_.SetStreamSource(stream, buffer, stride));
  call.Code = stream;
  call.Value = stride;
  call.Resource = buffer.get();
  return call.Result;
}

TResult TRecordingDevice::DrawPrimitive(TPrimitiveType type, std::uint32_t startVertex,
                                        std::uint32_t count) {
  // A refused draw stays in calls_ but gets no entry in draws_, so the two lists cannot be matched
  // by counting DrawPrimitive calls alone.
  TDeviceCall& call = Record(TCallKind::DrawPrimitive, state_.CheckDraw(type, startVertex, count));
  call.Code = type;
  call.Value = startVertex;
  call.Count = count;
  call.Resource = state_.Stream().get();
  if (Failed(call.Result)) return call.Result;

  TDrawRecord& draw = draws_.emplace_back();
  draw.Type = type;
  draw.StartVertex = startVertex;
  draw.Count = count;
  // Copied by value, as the live pipeline changes with the next state call. Texture and Stream
  // below are only addresses, and their contents may change later.
  draw.State = state_.Pipeline();
  draw.Texture = state_.Texture().get();
  draw.Stream = state_.Stream().get();
  const std::size_t stride = state_.Pipeline().Stride;
  // For a strip of 2 triangles from vertex 4 at stride 24, first is 96 and bytes is 4 * 24 = 96,
  // so bytes 96 to 191 are copied.
  const std::size_t first = startVertex * stride;
  const std::size_t bytes = PrimitiveVertexCount(type, count) * stride;
  // The dereference relies on CheckDraw having failed any draw without a stream.
  const auto source = draw.Stream->Bytes();
  // The end is capped at the buffer's size: in the example above, a 180-byte buffer would give 84
  // bytes. A count of 0 gives an empty copy.
  draw.Vertices.assign(
      source.begin() + static_cast<std::ptrdiff_t>(first),
      source.begin() + static_cast<std::ptrdiff_t>(std::min(first + bytes, source.size())));
  return kResultOk;
}

int TRecordingDevice::CountCalls(TCallKind kind) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [kind](const TDeviceCall& c) { return c.Kind == kind; }));
}

// Lines come oldest call first and are built anew each time, so a trace already taken survives
// ClearRecord.
std::vector<std::string> TRecordingDevice::Trace() const {
  std::vector<std::string> lines;
  lines.reserve(calls_.size());
  for (const TDeviceCall& call : calls_) lines.push_back(DescribeCall(call));
  return lines;
}

// A failure set by FailCreates also stays in force. References and iterators into Calls() or
// Draws() become invalid.
void TRecordingDevice::ClearRecord() {
  calls_.clear();
  draws_.clear();
}

namespace {

// The state's number is the index, so the names must stand in the order of TRenderState. The
// assertion catches a missing name but not two swapped ones.
const char* RenderStateName(std::uint32_t s) {
  static const char* const names[] = {
      "ZEnable",   "FillMode", "ShadeMode", "DitherEnable",   "AlphaBlendEnable", "SrcBlend",
      "DestBlend", "CullMode", "Lighting",  "SpecularEnable", "NormalizeNormals", "Ambient"};
  static_assert(std::size(names) == TPipelineState::kRenderStates);
  return s < std::size(names) ? names[s] : "?";
}

// Indexed by TTextureStageState in the same way: 0 is ColorOp, 7 is MinFilter.
const char* StageStateName(std::uint32_t s) {
  static const char* const names[] = {"ColorOp",   "ColorArg1", "ColorArg2", "AlphaOp",
                                      "AlphaArg1", "AlphaArg2", "MagFilter", "MinFilter"};
  static_assert(std::size(names) == TPipelineState::kStageStates);
  return s < std::size(names) ? names[s] : "?";
}

// A switch rather than a table, because the values are sparse: 2, 3 and 256.
const char* TransformName(std::uint32_t t) {
  switch (static_cast<TTransformState>(t)) {
    case TTransformState::World:
      return "World";
    case TTransformState::View:
      return "View";
    case TTransformState::Projection:
      return "Projection";
  }
  return "?";
}

// Text beyond 159 characters is cut off. Arguments go through C varargs, so strings must be passed
// as const char*, not std::string.
std::string Format(const char* pattern, auto... args) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

// Matrices, material values and light values are left out, so calls differing only in those give
// equal lines; compare the TDeviceCall fields to tell them apart.
std::string DescribeArguments(const TDeviceCall& c) {
  switch (c.Kind) {
    case TCallKind::CreateVertexBuffer:
      return Format("CreateVertexBuffer %u 0x%x", c.Code, c.Value);
    case TCallKind::CreateTexture:
      return Format("CreateTexture %u %u %u", c.Code, c.Value, c.Count);
    case TCallKind::Clear:
      return Format("Clear 0x%08x %g", c.Value, static_cast<double>(c.Z));
    case TCallKind::BeginScene:
      return "BeginScene";
    case TCallKind::EndScene:
      return "EndScene";
    case TCallKind::Present:
      return "Present";
    case TCallKind::BeginLayer:
      return "BeginLayer";
    case TCallKind::EndLayer:
      return "EndLayer";
    case TCallKind::SetTransform:
      return Format("SetTransform %s", TransformName(c.Code));
    case TCallKind::SetMaterial:
      return "SetMaterial";
    case TCallKind::SetLight:
      return Format("SetLight %u", c.Code);
    case TCallKind::LightEnable:
      return Format("LightEnable %u %u", c.Code, c.Value);
    case TCallKind::SetRenderState:
      // Ambient is a packed colour, so hexadecimal keeps its channels readable: 0xff404040 rather
      // than 4282400832.
      return c.Code == static_cast<std::uint32_t>(TRenderState::Ambient)
                 ? Format("SetRenderState Ambient 0x%08x", c.Value)
                 : Format("SetRenderState %s %u", RenderStateName(c.Code), c.Value);
    case TCallKind::SetTexture:
      // Only presence is printed, since addresses vary from run to run and would make traces
      // impossible to compare.
      return c.Resource ? "SetTexture texture" : "SetTexture none";
    case TCallKind::SetTextureStageState:
      // The stage, held in Value, is not printed.
      return Format("SetTextureStageState %s %u", StageStateName(c.Code), c.Count);
    case TCallKind::SetVertexShader:
      return Format("SetVertexShader 0x%x", c.Code);
    case TCallKind::SetStreamSource:
      return Format("SetStreamSource %s %u", c.Resource ? "buffer" : "none", c.Value);
    case TCallKind::DrawPrimitive:
      // Any type other than a strip prints as TriangleList, even in a refused call.
      return Format("DrawPrimitive %s %u %u",
                    c.Code == PtTriangleStrip ? "TriangleStrip" : "TriangleList", c.Value, c.Count);
  }
  return "?";
}

}  // namespace

std::string DescribeCall(const TDeviceCall& call) {
  std::string line = DescribeArguments(call);
  // A refused draw reads, for example, "DrawPrimitive TriangleList 0 1 failed 0x8876086c";
  // successful calls get no suffix.
  if (Failed(call.Result))
    line += Format(" failed 0x%08x", static_cast<std::uint32_t>(call.Result));
  return line;
}

}  // namespace vz
