// Pictures in the making: a floating-point RGBA canvas and single-channel coverage masks, with the
// few shapes, filters and blends the content generators paint with. Everything here is pure
// arithmetic on arrays, so the same input always gives the same picture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace vz::content {

// Straight (not premultiplied) colour, each channel 0..1.
struct TColour {
  float r = 0, g = 0, b = 0, a = 1;
};

TColour Mix(const TColour& x, const TColour& y, float t);
TColour Scaled(const TColour& c, float k);  // colour channels times k, alpha kept
// Colour from 8-bit channel values.
constexpr TColour Rgb(int r, int g, int b, float a = 1) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float SmoothStep(float edge0, float edge1, float x);

// Coverage 0..1 per pixel, row 0 at the top.
class TMask {
 public:
  TMask() = default;
  TMask(int width, int height, float fill = 0);
  int Width() const { return Width_; }
  int Height() const { return Height_; }
  float& At(int x, int y) { return Values_[Index(x, y)]; }
  float At(int x, int y) const { return Values_[Index(x, y)]; }
  // 0 outside the mask.
  float Get(int x, int y) const;
  // Bilinear sample at a pixel-centre coordinate (pixel x spans x-0.5..x+0.5); 0 outside.
  float Sample(float x, float y) const;

 private:
  std::size_t Index(int x, int y) const {
    return std::size_t(y) * std::size_t(Width_) + std::size_t(x);
  }
  int Width_ = 0, Height_ = 0;
  std::vector<float> Values_;
};

class TCanvas {
 public:
  TCanvas() = default;
  TCanvas(int width, int height, TColour fill = {0, 0, 0, 1});
  int Width() const { return Width_; }
  int Height() const { return Height_; }
  TColour& At(int x, int y) { return Pixels_[Index(x, y)]; }
  const TColour& At(int x, int y) const { return Pixels_[Index(x, y)]; }
  // Bilinear sample at a pixel-centre coordinate, clamped to the edge.
  TColour Sample(float x, float y) const;

  // Sets every pixel to colour(x, y), x and y at the pixel centre.
  void Fill(const std::function<TColour(float x, float y)>& colour);
  // Paints colour(x, y) over the canvas where the mask covers it (source over).
  void Paint(const TMask& mask, const std::function<TColour(float x, float y)>& colour,
             int offsetX = 0, int offsetY = 0);
  void Paint(const TMask& mask, TColour colour, int offsetX = 0, int offsetY = 0);
  // Adds colour × its alpha × coverage (a glow on a dark picture).
  void AddLight(const TMask& mask, TColour colour, int offsetX = 0, int offsetY = 0);
  // Draws another canvas over this one at (x, y) (source over, using its alpha).
  void Draw(const TCanvas& picture, int x, int y);
  // Multiplies the colour channels by factor(x, y).
  void Shade(const std::function<float(float x, float y)>& factor);

 private:
  std::size_t Index(int x, int y) const {
    return std::size_t(y) * std::size_t(Width_) + std::size_t(x);
  }
  int Width_ = 0, Height_ = 0;
  std::vector<TColour> Pixels_;
};

// Signed distance from (x, y) to a rounded rectangle given by its centre, half extents and corner
// radius: negative inside.
float RoundedBoxDistance(float x, float y, float cx, float cy, float halfW, float halfH,
                         float radius);
// A mask of the pixels whose centre lies inside distance(x, y) < 0, anti-aliased over one pixel.
TMask ShapeMask(int width, int height, const std::function<float(float x, float y)>& distance);
TMask RoundedBoxMask(int width, int height, float x0, float y0, float x1, float y1, float radius);

// Box-blurs the mask three times (close to a Gaussian of about `radius` pixels).
TMask Blurred(const TMask& mask, int radius);
// Grows the mask by `radius` pixels with a round brush, keeping anti-aliased edges.
TMask Dilated(const TMask& mask, float radius);
// Adds b's coverage to a (the larger of the two per pixel); both of one size.
void Unite(TMask& a, const TMask& b);
// a × (1 − b): the part of a that b does not cover.
TMask Subtracted(const TMask& a, const TMask& b);
// The mask moved by (dx, dy) whole pixels on a canvas of the same size.
TMask Shifted(const TMask& mask, int dx, int dy);

// Resamples a canvas to a new size with an area filter (for thumbnails and downscaling).
TCanvas Resized(const TCanvas& picture, int width, int height);

// Flattens a picture that will be shown with a white colour key: pixels whose alpha is below one
// half become pure white (the key), every other pixel becomes opaque with its colour laid over
// `matte`. Opaque pixels never reach 253 in all three channels, so they stay ink.
TCanvas KeyedOnWhite(const TCanvas& picture, TColour matte = {0, 0, 0, 1});

}  // namespace vz::content
