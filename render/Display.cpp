/*
 * Makes the render device for a window or the full screen and puts it, with the vertex buffers,
 * lights and camera transforms that drawing relies on, into the shared Gpu. Both creation
 * functions go through CreateDevice, which cuts the size to the picture's shape, and
 * FitDeviceToWindow cuts it the same way when the window changes. The buffer, light, matrix and
 * quad functions dereference Gpu.Device without a check, so a creation must have succeeded before
 * them. Failures come back as a TResult, which ErrorText turns into words.
 */
#include "render/Display.h"

#include <cstring>

#include "common/DebugLog.h"
#include "platform/GlDevice.h"
#include "platform/Viewport.h"
#include "render/Camera.h"
#include "render/Gpu.h"
#include "render/ModelLoader.h"

namespace vz {

namespace {

// The size the device draws at: the largest 4:3 part of the given pixels (in a window its pixels,
// more than its size on a high-density screen). The camera's picture is 4:3, so a back buffer of
// another shape would stretch it; Present fits the frame into the window with bars beside it.
void FitPicture(int* width, int* height) {
  const TViewport picture = FitViewport(kPictureAspectWidth, kPictureAspectHeight, *width, *height);
  // With no usable picture the caller's size stays as it was.
  if (picture.Width > 0) {
    *width = picture.Width;
    *height = picture.Height;
  }
}

// The size is fitted first, so a 1920 x 1080 screen gets a 1440 x 1080 back buffer (1080 x 4 / 3).
// When Create gives no device, Gpu.Device ends up empty and the result is kResultFail.
TResult CreateDevice(TWindow& window, int width, int height) {
  FitPicture(&width, &height);
  std::string error;
  Gpu.Device = TGlDevice::Create(window.Gl(), width, height, &error);
  return Gpu.Device ? kResultOk : kResultFail;
}

// The buffers are let go before the device that made them. Loaded models lose their vertices with
// them, so CreateModelBuffers and the loading have to follow.
void DropDeviceAndModelBuffers() {
  Gpu.ModelVertices.reset();
  Gpu.TexModelVertices.reset();
  Gpu.Device.reset();
}

TColorValue Grey(float level) { return {level, level, level, 0}; }

}  // namespace

TResult CreateWindowedDevice(TWindow& window) {
  DropDeviceAndModelBuffers();
  int width = 0, height = 0;
  window.Gl().DrawableSize(&width, &height);
  Gpu.AdapterFormat = kFormatX8R8G8B8;
  return CreateDevice(window, width, height);
}

TResult FitDeviceToWindow(TWindow& window) {
  // With no device there is nothing to resize, and that counts as success.
  if (!Gpu.Device) return kResultOk;
  int width = 0, height = 0;
  window.Gl().DrawableSize(&width, &height);
  if (width < 1 || height < 1) return kResultOk;  // minimised: keep drawing as before
  FitPicture(&width, &height);
  return Gpu.Device->ResizeBackBuffer(width, height);
}

TResult CreateFullScreenDevice(TWindow& window, int width, int height) {
  DebugLog("Direct3DCreate - Ok");
  // The device always draws 32-bit colour; that is the one back-buffer format on offer.
  Gpu.BackBufferFormat = kFormatX8R8G8B8;
  Gpu.AdapterFormat = Gpu.BackBufferFormat;
  DebugLog("AdapterFormat " + std::to_string(Gpu.AdapterFormat));
  DebugLog("TextOut \"Loading\"");
  // One zero is enough to take both numbers from the screen.
  if (width == 0 || height == 0) window.ScreenSize(&width, &height);
  DebugLog("Fill d3dpp - Ok");
  // The old device goes before CreateDevice runs: the assignment there would keep it alive until
  // the new one was made.
  Gpu.Device.reset();
  const TResult result = CreateDevice(window, width, height);
  DebugLog("CreateDevice - Ok");
  return result;
}

// The formats are tried from most to fewest alpha bits: 8, 4, 1. FormatUnknown also answers a call
// that wants no alpha or comes before there is a device, so it does not by itself mean a failure.
TFormat ChooseTextureFormat(bool wantAlpha) {
  static constexpr TFormat kWithAlpha[] = {FormatA8R8G8B8, FormatA4R4G4B4, FormatA1R5G5B5};
  if (!wantAlpha || !Gpu.Device) return FormatUnknown;
  for (TFormat f : kWithAlpha) {
    if (Gpu.Device->SupportsTextureFormat(f)) return f;
  }
  return FormatUnknown;
}

TResult CreateModelBuffers() {
  TRenderDevice& device = *Gpu.Device;
  Gpu.ModelVertices.reset();
  Gpu.TexModelVertices.reset();
  // The strides 24 and 36 are the sizes of TPlainVertex and TTexVertex, which makes 7,200,000 and
  // 10,800,000 bytes. Both references were emptied above, so when this call fails the textured
  // buffer stays empty.
  TResult r = device.CreateVertexBuffer(kModelBufferVertices * 24, kFvfPlain, &Gpu.ModelVertices);
  if (Failed(r)) return r;
  r = device.CreateVertexBuffer(kModelBufferVertices * 36, kFvfTextured, &Gpu.TexModelVertices);
  return r;
}

TResult CreateQuadBuffers() {
  TRenderDevice& device = *Gpu.Device;
  device.CreateVertexBuffer(4 * 16, kFvfColored, &Gpu.FadeQuad);
  return device.CreateVertexBuffer(4 * 36, kFvfTextured, &Gpu.EffectsQuad);
}

void SetupLights() {
  TRenderDevice& device = *Gpu.Device;
  TLight sun;
  sun.Type = LightDirectional;
  sun.Diffuse = Grey(0.4F);
  sun.Specular = Grey(0.3F);
  sun.Ambient = Grey(0.05F);
  // Of length 1, pointing down and away from the camera at 45 degrees.
  sun.Direction = {0, -0.70710677F, 0.70710677F};
  TLight lamp;
  lamp.Type = LightPoint;
  lamp.Diffuse = Grey(0.3F);
  lamp.Specular = Grey(1.0F);
  lamp.Ambient = Grey(0.6F);
  // On the camera's axis, two units before the plane z = 0. At the nearest point of that plane the
  // two attenuation terms below add up to a divisor of 1 + 0.5 x 2 = 2.
  lamp.Position = {GlassCentreX, GlassCentreY, -2.0F};
  lamp.Attenuation0 = 1.0F;
  lamp.Attenuation1 = 0.5F;
  lamp.Range = 10.0F;
  device.SetLight(1, sun);
  device.LightEnable(1, true);
  device.SetLight(4, lamp);
  device.LightEnable(4, true);
  device.SetRenderState(TRenderState::Ambient, 0x00454545U);
}

void SetAllMatrices() {
  TRenderDevice& device = *Gpu.Device;
  device.SetTransform(TTransformState::View,
                      MatrixLookAtLH({GlassCentreX, GlassCentreY, CameraZ},
                                     {GlassCentreX, GlassCentreY, 0}, {0, 1, 0}));
  // The near and far distances count from the camera: from z = -19, 1 and 25 reach from z = -18 to
  // z = 6, and what lies outside is cut off. VisibleHalfWidth reads the same lens constants, so
  // placements follow a change made in Camera.h but not one made here.
  device.SetTransform(TTransformState::Projection,
                      MatrixPerspectiveLH(FieldOfViewY, HeightOverWidth, 1.0F, 25.0F));
}

// The corners run top left, top right, bottom left, bottom right, the order of a triangle strip,
// with v = 0 at the top edge. The first three normals point to -z, towards the camera.
TResult InitPictureQuad() {
  Gpu.PictureQuad.reset();
  const TResult r =
      Gpu.Device->CreateVertexBuffer(4 * sizeof(TTexVertex), kFvfTextured, &Gpu.PictureQuad);
  if (Failed(r)) return r;
  // The last corner's normal leans up: the label quads were always lit that way.
  const TTexVertex corners[4] = {
      {-0.5F, +0.5F, 0, -1, 0, 0, 0xFFFFFFFFU, 0, 0},
      {+0.5F, +0.5F, 0, -1, 0, 0, 0xFFFFFFFFU, 1, 0},
      {-0.5F, -0.5F, 0, -1, 0, 0, 0xFFFFFFFFU, 0, 1},
      {+0.5F, -0.5F, 0, -1, 1, 0, 0xFFFFFFFFU, 1, 1},
  };
  std::uint8_t* data = nullptr;
  // Offset 0 and size 0 lock the whole buffer, here 4 x 36 = 144 bytes.
  if (Succeeded(Gpu.PictureQuad->Lock(0, 0, &data))) {
    std::memcpy(data, corners, sizeof corners);
    Gpu.PictureQuad->Unlock();
  }
  return kResultOk;
}

std::string ErrorText(TResult code) {
  struct TEntry {
    std::uint32_t Code;
    const char* Text;
  };
  static constexpr TEntry kTexts[] = {
      {0x00000000U, "No error occurred."},
      {0x80004005U, "An undetermined error occurred inside the Direct3D subsystem."},
      {0x8007000EU, "Direct3D could not allocate sufficient memory to complete the call."},
      {0x80070057U, "An invalid parameter was passed to the returning function"},
      {0x8876017CU, "Direct3D does not have enough display memory to perform the operation."},
      {0x88760818U, "The pixel format of the texture surface is not valid."},
      {0x88760819U,
       "The device does not support a specified texture-blending operation for color values."},
      {0x8876081AU,
       "The device does not support a specified texture-blending argument for color values."},
      {0x8876081BU,
       "The device does not support a specified texture-blending operation for the alpha channel."},
      {0x8876081CU,
       "The device does not support a specified texture-blending argument for the alpha channel."},
      {0x8876081DU,
       "The application is requesting more texture-filtering operations than the device"},
      {0x8876081EU, "The current texture filters cannot be used together."},
      {0x8876081FU, "The device does not support the specified texture factor value."},
      {0x88760821U, "The currently set render states cannot be used together."},
      {0x88760822U, "The device does not support the specified texture filter."},
      {0x88760826U,
       "The current textures cannot be used simultaneously. This generally occurs when a "
       "multitexture "
       "device requires that all palletized textures simultaneously enabled also share the same "
       "palette."},
      {0x88760827U, "Internal driver error."},
      {0x88760866U, "The requested item was not found."},
      {0x88760867U, "There is more data available than the specified buffer size can hold."},
      {0x88760868U,
       "The device is lost and cannot be restored at the current time, so rendering is not "
       "possible."},
      {0x88760869U, "The device cannot be reset."},
      {0x8876086AU, "This device does not support the queried technique."},
      {0x8876086BU, "The requested device type is not valid."},
      {0x8876086CU,
       "The method call is invalid. For example, a method's parameter may have an invalid value."},
  };
  for (const TEntry& e : kTexts) {
    // The table holds unsigned codes, many with the top bit set; the cast compares bit patterns
    // even if TResult is signed.
    if (e.Code == static_cast<std::uint32_t>(code)) return e.Text;
  }
  return "Unrecognized Error";
}

}  // namespace vz
