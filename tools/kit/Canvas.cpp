/*
 * Turns distance functions into coverage masks, filters those masks and blends colour through them
 * onto a canvas of straight-alpha pixels. A shape can go from ShapeMask through Blurred, Dilated
 * or Subtracted to Paint or AddLight, while Resized and KeyedOnWhite read one canvas and return
 * another. Callbacks of Fill, Paint, Shade and ShapeMask get the centre of pixel x as x + 0.5, but
 * both Sample methods put it at x, so a callback that samples has to subtract 0.5. At does no
 * bounds check; code that may step outside clips first or uses TMask::Get.
 */
#include "tools/kit/Canvas.h"

#include <cmath>

namespace vz::content {

TColour Mix(const TColour& x, const TColour& y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

TColour Scaled(const TColour& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// The edges must differ, as their difference is the divisor. With edges 0 and 1, x = 0.25 gives
// 0.0625 * 2.5 = 0.156; edges given in descending order make a falling ramp.
float SmoothStep(float edge0, float edge1, float x) {
  const float t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

TMask::TMask(int width, int height, float fill)
    : Width_(width), Height_(height), Values_(std::size_t(width) * std::size_t(height), fill) {}

float TMask::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width_ || y >= Height_) return 0;
  return At(x, y);
}

float TMask::Sample(float x, float y) const {
  // floor, not a cast, so that -0.5 lands in cell -1 with tx 0.5. Get then supplies 0 for the
  // outer neighbour and the mask fades out over one pixel beyond its border.
  const float fx = std::floor(x), fy = std::floor(y);
  const int x0 = int(fx), y0 = int(fy);
  const float tx = x - fx, ty = y - fy;
  const float top = Get(x0, y0) + (Get(x0 + 1, y0) - Get(x0, y0)) * tx;
  const float bottom = Get(x0, y0 + 1) + (Get(x0 + 1, y0 + 1) - Get(x0, y0 + 1)) * tx;
  return top + (bottom - top) * ty;
}

TCanvas::TCanvas(int width, int height, TColour fill)
    : Width_(width), Height_(height), Pixels_(std::size_t(width) * std::size_t(height), fill) {}

TColour TCanvas::Sample(float x, float y) const {
  // Clamping comes before the cast, so x0 is never negative and truncation equals floor. The
  // canvas needs at least one pixel, or the upper limit falls below the lower.
  const float cx = std::clamp(x, 0.0f, float(Width_ - 1));
  const float cy = std::clamp(y, 0.0f, float(Height_ - 1));
  const int x0 = int(cx), y0 = int(cy);
  const int x1 = std::min(x0 + 1, Width_ - 1), y1 = std::min(y0 + 1, Height_ - 1);
  const float tx = cx - float(x0), ty = cy - float(y0);
  return Mix(Mix(At(x0, y0), At(x1, y0), tx), Mix(At(x0, y1), At(x1, y1), tx), ty);
}

void TCanvas::Fill(const std::function<TColour(float x, float y)>& colour) {
  for (int y = 0; y < Height_; ++y)
    for (int x = 0; x < Width_; ++x) At(x, y) = colour(float(x) + 0.5f, float(y) + 0.5f);
}

namespace {

// Source-over of a straight-alpha colour with extra coverage onto a straight-alpha pixel.
void BlendOver(TColour& dst, const TColour& src, float coverage) {
  const float sa = Clamp01(src.a * coverage);
  // Leaving here also keeps the divisions below from meeting a == 0, since a is at least sa.
  if (sa <= 0) return;
  const float da = dst.a * (1 - sa);
  const float a = sa + da;
  // Colours are weighted by the alpha each side contributes, then divided by the total to be
  // straight again. Half-covered white on opaque black gives (0.5 + 0) / 1 = 0.5; on a fully
  // transparent pixel da is 0 and the source colour arrives undimmed.
  dst.r = (src.r * sa + dst.r * da) / a;
  dst.g = (src.g * sa + dst.g * da) / a;
  dst.b = (src.b * sa + dst.b * da) / a;
  dst.a = a;
}

}  // namespace

void TCanvas::Paint(const TMask& mask, const std::function<TColour(float x, float y)>& colour,
                    int offsetX, int offsetY) {
  for (int y = 0; y < mask.Height(); ++y) {
    const int ty = y + offsetY;
    if (ty < 0 || ty >= Height_) continue;
    for (int x = 0; x < mask.Width(); ++x) {
      const int tx = x + offsetX;
      const float m = mask.At(x, y);
      if (tx < 0 || tx >= Width_ || m <= 0) continue;
      // The callback gets canvas coordinates, not mask coordinates, so a gradient stays fixed to
      // the canvas when the mask is offset.
      BlendOver(At(tx, ty), colour(float(tx) + 0.5f, float(ty) + 0.5f), m);
    }
  }
}

void TCanvas::Paint(const TMask& mask, TColour colour, int offsetX, int offsetY) {
  Paint(
      mask, [&](float, float) { return colour; }, offsetX, offsetY);
}

void TCanvas::AddLight(const TMask& mask, TColour colour, int offsetX, int offsetY) {
  for (int y = 0; y < mask.Height(); ++y) {
    const int ty = y + offsetY;
    if (ty < 0 || ty >= Height_) continue;
    for (int x = 0; x < mask.Width(); ++x) {
      const int tx = x + offsetX;
      if (tx < 0 || tx >= Width_) continue;
      const float k = mask.At(x, y) * colour.a;
      TColour& p = At(tx, ty);
      // Sums are not clamped, so overlapping glows may pass 1 until ToByte limits them on writing.
      // Alpha stays as it was.
      p.r += colour.r * k;
      p.g += colour.g * k;
      p.b += colour.b * k;
    }
  }
}

void TCanvas::Draw(const TCanvas& picture, int x, int y) {
  for (int py = 0; py < picture.Height(); ++py)
    for (int px = 0; px < picture.Width(); ++px) {
      const int tx = x + px, ty = y + py;
      if (tx < 0 || ty < 0 || tx >= Width_ || ty >= Height_) continue;
      BlendOver(At(tx, ty), picture.At(px, py), 1);
    }
}

void TCanvas::Shade(const std::function<float(float x, float y)>& factor) {
  for (int y = 0; y < Height_; ++y)
    for (int x = 0; x < Width_; ++x) {
      TColour& p = At(x, y);
      p = Scaled(p, factor(float(x) + 0.5f, float(y) + 0.5f));
    }
}

float RoundedBoxDistance(float x, float y, float cx, float cy, float halfW, float halfH,
                         float radius) {
  // Measures from an inner box shrunk by the radius, folded into one quadrant by abs. For half
  // extents 10 x 5 and radius 2, the point 10 right of the centre has qx = 2, qy = -3, outside = 2
  // and so distance 0, exactly on the edge. The radius should not exceed the smaller half extent.
  const float qx = std::abs(x - cx) - (halfW - radius);
  const float qy = std::abs(y - cy) - (halfH - radius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Coverage is 0.5 on the edge, 1 from half a pixel inside and 0 from half a pixel outside, which
// assumes that distance is measured in pixels.
TMask ShapeMask(int width, int height, const std::function<float(float x, float y)>& distance) {
  TMask m(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      m.At(x, y) = Clamp01(0.5f - distance(float(x) + 0.5f, float(y) + 0.5f));
  return m;
}

TMask RoundedBoxMask(int width, int height, float x0, float y0, float x1, float y1, float radius) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
  return ShapeMask(width, height, [&](float x, float y) {
    return RoundedBoxDistance(x, y, cx, cy, hw, hh, radius);
  });
}

namespace {

// One box blur pass along rows (horizontal) or columns, edges treated as 0.
TMask BoxPass(const TMask& in, int radius, bool horizontal) {
  TMask out(in.Width(), in.Height());
  const int lines = horizontal ? in.Height() : in.Width();
  const int length = horizontal ? in.Width() : in.Height();
  const float norm = 1.0f / float(2 * radius + 1);
  for (int line = 0; line < lines; ++line) {
    auto get = [&](int i) { return horizontal ? in.Get(i, line) : in.Get(line, i); };
    float sum = 0;
    // The window for pixel 0 is summed in full; after that each step adds one value and drops one,
    // so the cost per pixel does not grow with the radius.
    for (int i = -radius; i <= radius; ++i) sum += get(i);
    for (int i = 0; i < length; ++i) {
      (horizontal ? out.At(i, line) : out.At(line, i)) = sum * norm;
      // Must follow the write: the sum is centred on i until here, then on i + 1. Get supplies
      // zeros past either end, so coverage near a border leaks away.
      sum += get(i + radius + 1) - get(i - radius);
    }
  }
  return out;
}

}  // namespace

TMask Blurred(const TMask& mask, int radius) {
  if (radius <= 0) return mask;
  TMask m = mask;
  // Each pass spreads coverage by `radius`, three together by 3 * radius: radius 4 reaches 12
  // pixels, the margin a shape needs for its blur not to be cut off.
  for (int pass = 0; pass < 3; ++pass) m = BoxPass(BoxPass(m, radius, true), radius, false);
  return m;
}

TMask Dilated(const TMask& mask, float radius) {
  TMask out(mask.Width(), mask.Height());
  const int r = int(std::ceil(radius)) + 1;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) {
      float best = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          // The brush is 1 up to radius - 0.5 and falls to 0 at radius + 0.5. For radius 2, a
          // neighbour 1 pixel away counts fully, 2 away by half and 3 away not at all; the extra
          // pixel in r leaves room for that soft rim.
          const float reach = Clamp01(radius + 0.5f - std::hypot(float(dx), float(dy)));
          if (reach > 0) best = std::max(best, mask.Get(x + dx, y + dy) * reach);
        }
      out.At(x, y) = best;
    }
  return out;
}

void Unite(TMask& a, const TMask& b) {
  // b is read with At over a's whole area, so it must not be smaller than a. Subtracted uses Get
  // and treats whatever lies outside b as uncovered.
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) a.At(x, y) = std::max(a.At(x, y), b.At(x, y));
}

TMask Subtracted(const TMask& a, const TMask& b) {
  TMask out(a.Width(), a.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) out.At(x, y) = a.At(x, y) * (1 - b.Get(x, y));
  return out;
}

TMask Shifted(const TMask& mask, int dx, int dy) {
  TMask out(mask.Width(), mask.Height());
  // Pulls each target pixel from its source, so what moves off the edge is lost and the uncovered
  // strip becomes 0.
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) out.At(x, y) = mask.Get(x - dx, y - dy);
  return out;
}

TCanvas Resized(const TCanvas& picture, int width, int height) {
  TCanvas out(width, height);
  const float sx = float(picture.Width()) / float(width);
  const float sy = float(picture.Height()) / float(height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Average the source pixels under the target pixel (at least one sample).
      const int x0 = int(float(x) * sx), x1 = std::max(x0 + 1, int(float(x + 1) * sx));
      const int y0 = int(float(y) * sy), y1 = std::max(y0 + 1, int(float(y + 1) * sy));
      TColour sum{0, 0, 0, 0};
      for (int py = y0; py < std::min(y1, picture.Height()); ++py)
        for (int px = x0; px < std::min(x1, picture.Width()); ++px) {
          const TColour& p = picture.At(px, py);
          // Weighting by alpha keeps the hidden colour of transparent pixels out of the average:
          // one opaque red and one clear pixel give pure red at alpha 0.5.
          sum = {sum.r + p.r * p.a, sum.g + p.g * p.a, sum.b + p.b * p.a, sum.a + p.a};
        }
      const float n =
          float((std::min(x1, picture.Width()) - x0) * (std::min(y1, picture.Height()) - y0));
      out.At(x, y) = sum.a > 0 ? TColour{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / n}
                               : TColour{0, 0, 0, 0};
    }
  return out;
}

TCanvas KeyedOnWhite(const TCanvas& picture, TColour matte) {
  TCanvas out(picture.Width(), picture.Height());
  const float inkLimit = 252.0f / 255.0f;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const TColour& p = picture.At(x, y);
      if (p.a < 0.5f) {
        out.At(x, y) = {1, 1, 1, 1};
        continue;
      }
      TColour c = Mix(matte, p, p.a);
      c.a = 1;
      // Lowering blue alone is enough, because the key needs all three channels high: white ink is
      // written as 255, 255, 252.
      if (c.r > inkLimit && c.g > inkLimit && c.b > inkLimit) c.b = inkLimit;
      out.At(x, y) = c;
    }
  return out;
}

}  // namespace vz::content
