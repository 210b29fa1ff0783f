// The render device's contract, pinned down on the recording device: the states a new device
// starts with, which values the setters refuse, what a draw sees and records, the rules of
// locking, and the texel formats.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/RecordingDevice.h"

namespace vz {
namespace {

using ::testing::ElementsAre;

// A 0x42 vertex: position and colour.
struct TColoredVertex {
  // The position takes bytes 0 to 11 and the colour 12 to 15, which makes the 16-byte stride used
  // below. The order must match kFvfColored, since the vertices are copied as raw bytes.
  float x, y, z;
  TColor color;
};

// Returns a filled and unlocked square of side 1 around the origin, its corners in strip order so
// that two triangles cover it. EXPECT is used because the ASSERT macros cannot stand in a function
// that returns a value.
TVertexBufferRef MakeQuadBuffer(TRenderDevice& device, TColor color) {
  TVertexBufferRef buffer;
  EXPECT_EQ(device.CreateVertexBuffer(4 * sizeof(TColoredVertex), kFvfColored, &buffer), kResultOk);
  const TColoredVertex quad[4] = {{-0.5F, 0.5F, 0, color},
                                  {0.5F, 0.5F, 0, color},
                                  {-0.5F, -0.5F, 0, color},
                                  {0.5F, -0.5F, 0, color}};
  std::uint8_t* data = nullptr;
  // A size of 0 locks to the end of the buffer, here 64 bytes, exactly the size of the array
  // copied in.
  EXPECT_EQ(buffer->Lock(0, 0, &data), kResultOk);
  std::memcpy(data, quad, sizeof quad);
  EXPECT_EQ(buffer->Unlock(), kResultOk);
  return buffer;
}

// Copies the bytes out instead of casting the pointer, which avoids any question of alignment. The
// record must hold at least one 16-byte vertex.
TColor FirstVertexColor(const TDrawRecord& draw) {
  TColoredVertex v;
  std::memcpy(&v, draw.Vertices.data(), sizeof v);
  return v.color;
}

TEST(RecordingDevice, StartsInTheStatesOfANewDevice) {
  const TRecordingDevice device;
  const TPipelineState& s = device.State().Pipeline();
  // Lighting starts on, yet no light is enabled at first, so code drawing with plain vertex
  // colours has to turn it off itself, as the fade sequence below does.
  const std::pair<TRenderState, std::uint32_t> renderStates[] = {
      {TRenderState::Lighting, 1},        {TRenderState::CullMode, CullCounterClockwise},
      {TRenderState::ZEnable, 1},         {TRenderState::AlphaBlendEnable, 0},
      {TRenderState::SrcBlend, BlendOne}, {TRenderState::DestBlend, BlendZero},
      {TRenderState::SpecularEnable, 0},  {TRenderState::NormalizeNormals, 0},
      {TRenderState::Ambient, 0},
  };
  for (const auto& [state, value] : renderStates) {
    EXPECT_EQ(s.Get(state), value) << "render state " << static_cast<int>(state);
  }
  const std::pair<TTextureStageState, std::uint32_t> stageStates[] = {
      {TTextureStageState::ColorOp, TopModulate},  {TTextureStageState::ColorArg1, TaTexture},
      {TTextureStageState::ColorArg2, TaCurrent},  {TTextureStageState::AlphaOp, TopSelectArg1},
      {TTextureStageState::AlphaArg1, TaTexture},  {TTextureStageState::MagFilter, TexfLinear},
      {TTextureStageState::MinFilter, TexfLinear},
  };
  for (const auto& [state, value] : stageStates) {
    EXPECT_EQ(s.Get(state), value) << "stage state " << static_cast<int>(state);
  }
  EXPECT_EQ(s.World, MatrixIdentity());
  EXPECT_EQ(s.View, MatrixIdentity());
  EXPECT_EQ(s.Projection, MatrixIdentity());
  EXPECT_TRUE(s.EnabledLights().empty());
  EXPECT_FALSE(device.State().Texture());
  EXPECT_FALSE(device.State().Stream());
  // No vertex format is set at first, and a draw is refused until SetVertexShader has supplied
  // one.
  EXPECT_EQ(s.Fvf, 0U);
}

// A refused call must both return the error and change nothing. Each call has one thing wrong with
// it, so the refusal can be traced to that argument.
TEST(RecordingDevice, RefusedValuesLeaveTheStateAsItWas) {
  TRecordingDevice device;
  EXPECT_EQ(device.SetRenderState(TRenderState::SrcBlend, 0), kResultInvalidCall);
  EXPECT_EQ(device.SetRenderState(TRenderState::DestBlend, 11), kResultInvalidCall);
  EXPECT_EQ(device.SetRenderState(TRenderState::CullMode, 4), kResultInvalidCall);
  EXPECT_EQ(device.SetTextureStageState(0, TTextureStageState::ColorOp, 5), kResultInvalidCall);
  EXPECT_EQ(device.SetTextureStageState(0, TTextureStageState::AlphaArg1, 3), kResultInvalidCall);
  EXPECT_EQ(device.SetTextureStageState(0, TTextureStageState::MagFilter, 0), kResultInvalidCall);
  // The value itself is a valid one; it is the stage that is refused. Stage 0 is the one the
  // device accepts here.
  EXPECT_EQ(device.SetTextureStageState(1, TTextureStageState::ColorOp, TopModulate),
            kResultInvalidCall);
  EXPECT_EQ(device.SetTexture(1, nullptr), kResultInvalidCall);
  TVertexBufferRef buffer = MakeQuadBuffer(device, 0);
  // A real buffer with its proper stride, so the stream number 1 is the sole reason for the
  // refusal.
  EXPECT_EQ(device.SetStreamSource(1, buffer, 16), kResultInvalidCall);
  EXPECT_EQ(device.SetVertexShader(FvfNormal), kResultInvalidCall);       // no position
  EXPECT_EQ(device.SetVertexShader(FvfXyz | 0x200), kResultInvalidCall);  // two coordinate sets

  // An untouched state serves as the reference. Comparing the full sets of states also catches a
  // refused call that altered some other entry.
  const TDeviceState fresh;
  EXPECT_EQ(device.State().Pipeline().RenderStates, fresh.Pipeline().RenderStates);
  EXPECT_EQ(device.State().Pipeline().StageStates, fresh.Pipeline().StageStates);
  EXPECT_FALSE(device.State().Stream());
  EXPECT_EQ(device.State().Pipeline().Fvf, 0U);
  // The refusals are in the record, marked.
  EXPECT_EQ(device.Trace().front(), "SetRenderState SrcBlend 0 failed 0x8876086c");
}

TEST(RecordingDevice, VertexLayoutsOfTheGameFormats) {
  struct Case {
    // Offsets are in bytes from the start of the vertex, with -1 for a part the format lacks; size
    // 0 marks a format that cannot be drawn. For kFvfTextured, position 12, normal 12, colour 4
    // and coordinates 8 add up to 36, with the parts at 12, 24 and 28.
    std::uint32_t fvf;
    int size, normal, diffuse, texCoord;
  };
  const Case cases[] = {
      {kFvfPlain, 24, 12, -1, -1},
      {kFvfColored, 16, -1, 12, -1},
      {kFvfTextured, 36, 12, 24, 28},
      {FvfXyz, 12, -1, -1, -1},
      {FvfNormal | FvfDiffuse, 0, -1, -1, -1},
      {kFvfTextured | 0x080, 0, -1, -1, -1},  // a specular colour is not drawn
  };
  for (const Case& c : cases) {
    const TVertexLayout layout = VertexLayout(c.fvf);
    EXPECT_EQ(layout.Size, c.size) << std::hex << c.fvf;
    // For an unsupported format the size is the whole answer, so the offsets are not compared.
    if (c.size == 0) continue;
    EXPECT_EQ(layout.Normal, c.normal) << std::hex << c.fvf;
    EXPECT_EQ(layout.Diffuse, c.diffuse) << std::hex << c.fvf;
    EXPECT_EQ(layout.TexCoord, c.texCoord) << std::hex << c.fvf;
  }
}

// The fade overlay's sequence: each draw is recorded with the state it saw and the vertices it
// read, and later changes do not reach back into the record.
TEST(RecordingDevice, DrawRecordsTheStateAndVerticesOfItsMoment) {
  TRecordingDevice device;
  TVertexBufferRef quad = MakeQuadBuffer(device, ColorArgb(100, 0, 0, 0));
  const TMatrix world = MatrixScaling(26, 20, 1) * MatrixTranslation(5.5F, 10.5F, -3);

  // Creating the buffer was recorded too; without this the trace compared below would begin with
  // it.
  device.ClearRecord();
  device.SetTransform(TTransformState::World, world);
  device.SetRenderState(TRenderState::Lighting, 0);
  device.SetRenderState(TRenderState::AlphaBlendEnable, 1);
  device.SetRenderState(TRenderState::SrcBlend, BlendSrcAlpha);
  device.SetRenderState(TRenderState::DestBlend, BlendInvSrcAlpha);
  device.SetStreamSource(0, quad, 16);
  device.SetVertexShader(kFvfColored);
  // A strip of two triangles reads four vertices, so all 64 bytes of the buffer go into the
  // record.
  EXPECT_EQ(device.DrawPrimitive(PtTriangleStrip, 0, 2), kResultOk);
  device.SetRenderState(TRenderState::AlphaBlendEnable, 0);
  device.SetRenderState(TRenderState::Lighting, 1);
  // The same buffer refilled and drawn again, as the sparks do.
  std::uint8_t* data = nullptr;
  ASSERT_EQ(quad->Lock(0, 64, &data), kResultOk);
  const TColor second = ColorArgb(200, 0, 0, 0);
  // Byte 12 is the colour of the first vertex, the one FirstVertexColor reads; the other three
  // keep the old colour.
  std::memcpy(data + 12, &second, 4);
  quad->Unlock();
  EXPECT_EQ(device.DrawPrimitive(PtTriangleStrip, 0, 2), kResultOk);

  // Checks the order and the arguments of every recorded call since the clearing. Locking and
  // unlocking the buffer leave no entry, and no line ends in a failure code.
  EXPECT_THAT(
      device.Trace(),
      ElementsAre("SetTransform World", "SetRenderState Lighting 0",
                  "SetRenderState AlphaBlendEnable 1", "SetRenderState SrcBlend 5",
                  "SetRenderState DestBlend 6", "SetStreamSource buffer 16", "SetVertexShader 0x42",
                  "DrawPrimitive TriangleStrip 0 2", "SetRenderState AlphaBlendEnable 0",
                  "SetRenderState Lighting 1", "DrawPrimitive TriangleStrip 0 2"));
  ASSERT_EQ(device.Draws().size(), 2U);
  const TDrawRecord& first = device.Draws()[0];
  EXPECT_EQ(first.State.World, world);
  EXPECT_FALSE(first.State.IsOn(TRenderState::Lighting));
  EXPECT_TRUE(first.State.IsOn(TRenderState::AlphaBlendEnable));
  // The record keeps the buffer's address to tell which one was bound, but its vertices are a
  // copy. That is why the first draw still shows alpha 100 after the same buffer was refilled with
  // 200.
  EXPECT_EQ(first.Stream, quad.get());
  EXPECT_EQ(first.Texture, nullptr);
  EXPECT_EQ(first.Vertices.size(), 64U);
  EXPECT_EQ(FirstVertexColor(first), ColorArgb(100, 0, 0, 0));
  EXPECT_FALSE(device.Draws()[1].State.IsOn(TRenderState::AlphaBlendEnable));
  EXPECT_EQ(FirstVertexColor(device.Draws()[1]), second);
  EXPECT_EQ(device.CountCalls(TCallKind::DrawPrimitive), 2);
}

TEST(RecordingDevice, DrawsThatWouldReadPastTheirBufferAreRefused) {
  TRecordingDevice device;
  TVertexBufferRef quad = MakeQuadBuffer(device, 0);  // 4 vertices of 16 bytes
  // The buffer, then the format, are supplied one at a time, so each refusal has its own cause:
  // first no stream, then a stream without a format.
  EXPECT_EQ(device.DrawPrimitive(PtTriangleStrip, 0, 2), kResultInvalidCall);  // nothing bound
  device.SetStreamSource(0, quad, 16);
  EXPECT_EQ(device.DrawPrimitive(PtTriangleStrip, 0, 2), kResultInvalidCall);  // no format
  device.SetVertexShader(kFvfColored);

  struct Case {
    TPrimitiveType type;
    std::uint32_t start, count, stride;
    TResult result;
  };
  // A strip needs count + 2 vertices and a list 3 * count, counted from the start vertex. Strip 1,
  // 2 would end at (1 + 4) * 16 = 80 bytes, past 64, while list 1, 1 ends at (1 + 3) * 16 = 64 and
  // just fits. With stride 12 the three vertices would fit as well, so that row tests the stride
  // check on its own.
  const Case cases[] = {
      {PtTriangleStrip, 0, 2, 16, kResultOk},           // vertices 0..3
      {PtTriangleStrip, 1, 2, 16, kResultInvalidCall},  // vertices 1..4
      {PtTriangleList, 1, 1, 16, kResultOk},            // vertices 1..3
      {PtTriangleList, 0, 2, 16, kResultInvalidCall},   // six vertices
      {PtTriangleStrip, 0, 0, 16, kResultInvalidCall},
      {PtTriangleStrip, 0, 1, 12, kResultInvalidCall},  // stride shorter than the vertex
      {static_cast<TPrimitiveType>(6), 0, 1, 16, kResultInvalidCall},
  };
  for (const Case& c : cases) {
    // The stride belongs to the stream binding, so the buffer is bound again for each row.
    device.SetStreamSource(0, quad, c.stride);
    EXPECT_EQ(device.DrawPrimitive(c.type, c.start, c.count), c.result)
        << c.type << " " << c.start << " " << c.count << " stride " << c.stride;
  }
  // Two rows are accepted; refused draws, including the two before the table, add no draw record.
  EXPECT_EQ(device.Draws().size(), 2U);
}

TEST(RecordingDevice, LightsAreEnabledByIndexUpToEight) {
  TRecordingDevice device;
  TLight point;
  point.Type = LightPoint;
  point.Range = 10;
  device.SetLight(4, point);
  EXPECT_TRUE(device.State().Pipeline().EnabledLights().empty());  // set is not enabled
  EXPECT_EQ(device.LightEnable(4, true), kResultOk);
  EXPECT_EQ(device.LightEnable(1, true), kResultOk);  // never set: the default light
  // The lights come in index order, not in the order they were enabled: index 1 precedes index 4,
  // although 4 was switched on first.
  EXPECT_THAT(device.State().Pipeline().EnabledLights(), ElementsAre(DefaultLight(), point));

  EXPECT_EQ(device.LightEnable(4, false), kResultOk);
  EXPECT_THAT(device.State().Pipeline().EnabledLights(), ElementsAre(DefaultLight()));
  // Indices 10 to 16 are seven lights and index 1 is still on, which makes eight. The limit is on
  // how many are enabled at once, not on the index.
  for (std::uint32_t i = 10; i < 17; ++i) EXPECT_EQ(device.LightEnable(i, true), kResultOk);
  EXPECT_EQ(device.LightEnable(4, true), kResultInvalidCall);  // a ninth
  // Enabling a light that is already on adds nothing to the count, so it succeeds even at the
  // limit.
  EXPECT_EQ(device.LightEnable(10, true), kResultOk);          // already on
  EXPECT_EQ(device.State().Pipeline().EnabledLights().size(), 8U);
}

TEST(RecordingDevice, ScenesDoNotNest) {
  TRecordingDevice device;
  EXPECT_EQ(device.EndScene(), kResultInvalidCall);
  EXPECT_EQ(device.BeginScene(), kResultOk);
  // The refused second call leaves the open scene alone, which is why the EndScene after it still
  // succeeds.
  EXPECT_EQ(device.BeginScene(), kResultInvalidCall);
  EXPECT_EQ(device.EndScene(), kResultOk);
  // The recording device has no picture to read back, so the frame is empty.
  EXPECT_TRUE(device.ReadPresentedFrame().Empty());
}

// Dropping a reference while the device still holds the resource is safe; the resource lives
// until the device lets it go too.
TEST(RecordingDevice, BoundResourcesAreCountedReferences) {
  TRecordingDevice device;
  TTextureRef texture;
  ASSERT_EQ(device.CreateTexture(2, 2, FormatA8R8G8B8, &texture), kResultOk);
  TVertexBufferRef buffer = MakeQuadBuffer(device, 0);
  // Weak pointers watch the resources without keeping them alive, so expired() tells when the last
  // owner has let go.
  const std::weak_ptr<TTexture> textureAlive = texture;
  const std::weak_ptr<TVertexBuffer> bufferAlive = buffer;
  device.SetTexture(0, texture);
  device.SetStreamSource(0, buffer, 16);

  texture.reset();
  buffer.reset();
  texture.reset();  // dropping an empty field is harmless
  EXPECT_FALSE(textureAlive.expired());
  EXPECT_FALSE(bufferAlive.expired());

  // Null unbinds and drops the device's reference. The resources expire at once, so the device's
  // record of calls must not own them either.
  device.SetTexture(0, nullptr);
  device.SetStreamSource(0, nullptr, 0);
  EXPECT_TRUE(textureAlive.expired());
  EXPECT_TRUE(bufferAlive.expired());
}

TEST(RecordingDevice, CreationRefusesBadArgumentsAndCanBeMadeToFail) {
  // This device accepts a single texture format, so the first creation fails on its format alone
  // and the second on its zero width.
  TRecordingDevice device(640, 480, {FormatA4R4G4B4});
  TTextureRef texture;
  TVertexBufferRef buffer;
  EXPECT_EQ(device.CreateTexture(8, 8, FormatA8R8G8B8, &texture), kResultInvalidCall);
  EXPECT_EQ(device.CreateTexture(0, 8, FormatA4R4G4B4, &texture), kResultInvalidCall);
  EXPECT_EQ(device.CreateVertexBuffer(0, kFvfPlain, &buffer), kResultInvalidCall);
  EXPECT_EQ(device.CreateVertexBuffer(24, 0, &buffer), kResultInvalidCall);
  // A refused creation leaves the caller's reference empty.
  EXPECT_FALSE(texture);
  EXPECT_FALSE(buffer);

  // Until it is set back to kResultOk, creation returns this code even for good arguments: the
  // same call fails here and succeeds afterwards.
  device.FailCreates(kResultOutOfMemory);
  EXPECT_EQ(device.CreateVertexBuffer(144, kFvfTextured, &buffer), kResultOutOfMemory);
  EXPECT_FALSE(buffer);
  device.FailCreates(kResultOk);
  EXPECT_EQ(device.CreateVertexBuffer(144, kFvfTextured, &buffer), kResultOk);
  EXPECT_EQ(buffer->Length(), 144U);
  EXPECT_EQ(buffer->Fvf(), kFvfTextured);
  // Refused and forced failures are recorded like successes. Texture formats appear as decimal
  // numbers and vertex formats in hexadecimal.
  EXPECT_THAT(device.Trace(), ElementsAre("CreateTexture 8 8 21 failed 0x8876086c",
                                          "CreateTexture 0 8 26 failed 0x8876086c",
                                          "CreateVertexBuffer 0 0x12 failed 0x8876086c",
                                          "CreateVertexBuffer 24 0x0 failed 0x8876086c",
                                          "CreateVertexBuffer 144 0x152 failed 0x8007000e",
                                          "CreateVertexBuffer 144 0x152"));
}

// A buffer that remembers what each Unlock handed over, as the OpenGL buffer uploads it.
class TUploadLog final : public TVertexBuffer {
 public:
  using TVertexBuffer::TVertexBuffer;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> uploads;

 protected:
  // Called when a lock ends, with the byte range to hand over; the log keeps offset and size in
  // call order.
  void Upload(std::uint32_t offset, std::uint32_t size) override {
    uploads.emplace_back(offset, size);
  }
};

TEST(VertexBuffer, LockGivesTheRangeAndUnlockHandsOverAllThatWasLocked) {
  TUploadLog buffer(144, kFvfTextured);
  std::uint8_t* data = nullptr;
  EXPECT_EQ(buffer.Unlock(), kResultInvalidCall);
  // 100 + 45 = 145 is one byte past the end. The refusal must leave the pointer untouched, hence
  // the null check after it.
  EXPECT_EQ(buffer.Lock(100, 45, &data), kResultInvalidCall);
  EXPECT_EQ(data, nullptr);
  // Size 0 means up to the end, but an offset at the very end leaves nothing to lock and is
  // refused.
  EXPECT_EQ(buffer.Lock(144, 0, &data), kResultInvalidCall);

  ASSERT_EQ(buffer.Lock(36, 36, &data), kResultOk);
  data[0] = 7;
  // A second lock while the first is open is allowed and widens the range. It covers bytes 108 to
  // 143, so index 35 of the returned pointer is byte 143.
  ASSERT_EQ(buffer.Lock(108, 0, &data), kResultOk);  // size 0: to the end
  data[35] = 9;
  EXPECT_TRUE(buffer.IsLocked());
  // One Unlock closes both locks and hands over the smallest range that covers them: 36 to 144, so
  // offset 36 and size 108, including the untouched bytes between.
  EXPECT_EQ(buffer.Unlock(), kResultOk);
  EXPECT_FALSE(buffer.IsLocked());
  EXPECT_EQ(buffer.Bytes()[36], 7);
  EXPECT_EQ(buffer.Bytes()[143], 9);

  // The range starts afresh after an Unlock, so this upload is reported as its own 144 bytes. The
  // refused calls above uploaded nothing.
  ASSERT_EQ(buffer.Lock(0, 0, &data), kResultOk);
  buffer.Unlock();
  EXPECT_THAT(buffer.uploads, ElementsAre(std::pair{36U, 108U}, std::pair{0U, 144U}));
}

// Rows follow each other without padding, so the pitch is 3 texels times the texel size: 12 bytes
// at four bytes each, 6 at two. Unlike a vertex buffer, a locked texture refuses a second lock.
TEST(Texture, LockRectGivesTightRowsFromRowZero) {
  struct Case {
    TFormat format;
    std::int32_t pitch;
  };
  for (const Case& c :
       {Case{FormatA8R8G8B8, 12}, Case{FormatA4R4G4B4, 6}, Case{FormatA1R5G5B5, 6}}) {
    TTexture texture(3, 2, c.format);
    TLockedRect rect;
    ASSERT_EQ(texture.LockRect(&rect), kResultOk);
    EXPECT_EQ(rect.Pitch, c.pitch);
    EXPECT_EQ(texture.LockRect(&rect), kResultInvalidCall);  // locked already
    // Cleared so that the next LockRect has to fill in both the pointer and the pitch again.
    rect = {};
    ASSERT_EQ(texture.UnlockRect(), kResultOk);
    EXPECT_EQ(texture.UnlockRect(), kResultInvalidCall);

    ASSERT_EQ(texture.LockRect(&rect), kResultOk);
    const std::uint32_t texel = EncodeTexel(c.format, ColorArgb(255, 255, 0, 0));
    // One pitch down and two texels along is column 2 of row 1, the last texel. Copying TexelSize
    // bytes takes the low bytes of the 32-bit value, which relies on a little-endian machine.
    std::memcpy(rect.Bits + rect.Pitch + 2 * TexelSize(c.format), &texel,
                static_cast<std::size_t>(TexelSize(c.format)));
    texture.UnlockRect();
    EXPECT_EQ(texture.TexelColor(2, 1), ColorArgb(255, 255, 0, 0)) << c.format;
    // The neighbour was never written, so it shows that a new texture starts as zeros and that the
    // copy stayed within its texel.
    EXPECT_EQ(texture.TexelColor(1, 1), 0U) << c.format;
  }
}

TEST(Texture, TexelsKeepTheTopBitsOfEachChannel) {
  struct Case {
    TFormat format;
    TColor color;
    std::uint32_t texel;
    TColor readBack;
  };
  // Encoding drops low bits, and decoding repeats the top bits to fill eight. In five bits 200
  // becomes 25, read back as 25 * 8 + 25 / 4 = 206, or 0xCE; in four bits it is 0xC, read back as
  // 0xCC. One-bit alpha is the top bit, so 128 reads back as 255 and 127 as 0.
  const Case cases[] = {
      {FormatA8R8G8B8, ColorArgb(255, 200, 100, 50), 0xFFC86432, ColorArgb(255, 200, 100, 50)},
      // The brick picture's pixel (200, 100, 50): 12, 6, 3 in four bits.
      {FormatA4R4G4B4, ColorArgb(255, 200, 100, 50), 0xFC63, ColorArgb(255, 0xCC, 0x66, 0x33)},
      {FormatA4R4G4B4, ColorArgb(0, 255, 255, 255), 0x0FFF, ColorArgb(0, 255, 255, 255)},
      {FormatA1R5G5B5, ColorArgb(255, 200, 100, 50), 0xE586, ColorArgb(255, 0xCE, 0x63, 0x31)},
      {FormatA1R5G5B5, ColorArgb(128, 0, 0, 0), 0x8000, ColorArgb(255, 0, 0, 0)},
      {FormatA1R5G5B5, ColorArgb(127, 255, 255, 255), 0x7FFF, ColorArgb(0, 255, 255, 255)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeTexel(c.format, c.color), c.texel) << c.format << " " << std::hex << c.color;
    // Decodes the table's texel, not the encoder's result, so an error in one function cannot be
    // hidden by a matching error in the other.
    EXPECT_EQ(DecodeTexel(c.format, c.texel), c.readBack) << c.format << " " << std::hex << c.texel;
  }
}

}  // namespace
}  // namespace vz
