// The window's own canvas, for what is shown before the render device exists ("Loading..."):
// a picture composed in memory and painted over the whole window.
#pragma once

#include <string>

#include "platform/GlContext.h"
#include "platform/RenderDevice.h"

namespace vz {

// A width x height picture of `background` with `text` in `ink`, centred, in a plain built-in
// pixel face about `size` pixels high. Characters the face lacks are left blank.
TImage CanvasText(int width, int height, const std::string& text, int size, TColor ink,
                  TColor background);

// Paints the picture over the whole window and shows it.
void PaintCanvas(TGlContext& context, const TImage& image);

}  // namespace vz
