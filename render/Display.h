// The display device and what lives with it beyond one scene: device creation in a window or full
// screen, the texture format, the shared vertex buffers and quads, the two lights and the ambient
// level, and the camera. Releasing everything is the application's job (it knows every layer).
#pragma once

#include <string>

#include "platform/RenderDevice.h"
#include "platform/Window.h"

namespace vz {

// The back buffer's colour format numbers as the log reports them.
inline constexpr std::int32_t kFormatX8R8G8B8 = 22;

// Creates the windowed device, drawing at the window's pixel size. Drops any previous device and
// buffers first.
TResult CreateWindowedDevice(TWindow& window);
// Gives the device's back buffer the 4:3 part of the window's pixels, when the window changed its
// size since (resized, maximised, switched to full screen): the picture is drawn at the size it is
// shown at, as in a window started at that size, never stretched from another.
TResult FitDeviceToWindow(TWindow& window);
// Creates the full-screen device at the given resolution (0 x 0: the screen's own size), logging
// its progress.
TResult CreateFullScreenDevice(TWindow& window, int width, int height);
// The first texture format the device takes: with alpha A8R8G8B8, A4R4G4B4, A1R5G5B5; FormatUnknown
// when none.
TFormat ChooseTextureFormat(bool wantAlpha);
// The two model buffers (300,000 vertices each). A failure's result comes back; buffers already
// made stay.
TResult CreateModelBuffers();
// The fade quad and the effects quad. The fade quad's result is not checked; the effects quad's is
// returned.
TResult CreateQuadBuffers();
// Light 1 (directional) and light 4 (point, in front of the glass), both on; the ambient level.
void SetupLights();
// The view and projection transforms.
void SetAllMatrices();
// Creates and fills Gpu.PictureQuad, the unit square every picture is drawn on.
TResult InitPictureQuad();
// The player-readable text of a device result code.
std::string ErrorText(TResult code);

}  // namespace vz
