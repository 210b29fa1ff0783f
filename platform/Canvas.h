// The window's own canvas, for what is shown before the render device exists ("Loading..."):
// a line of text in a plain built-in pixel face, painted over the whole window. It is made of
// cleared rectangles alone: the game's first picture needs no program of the game's to be
// compiled, nor a picture the size of the window to be made and uploaded.
#pragma once

#include <string>
#include <vector>

#include "platform/GlContext.h"
#include "platform/RenderDevice.h"

namespace vz {

// A rectangle of window pixels, counted from the top left.
struct TCanvasRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const TCanvasRect&) const = default;
};

// Where the ink of `text` falls when it is centred in a width x height canvas in the face, about
// `size` pixels high: runs of lit pixels along the rows of each glyph, a run and the runs of the
// same columns right below it as one rectangle. Characters the face lacks are left blank.
std::vector<TCanvasRect> CanvasTextInk(int width, int height, const std::string& text, int size);

// Fills the window's drawable with `background` and the ink of `text` (CanvasTextInk) with `ink`.
// Leaves the scissor test off.
void DrawCanvasText(TGlContext& context, const std::string& text, int size, TColor ink,
                    TColor background);

// DrawCanvasText, then shows it.
void PaintCanvasText(TGlContext& context, const std::string& text, int size, TColor ink,
                     TColor background);

}  // namespace vz
