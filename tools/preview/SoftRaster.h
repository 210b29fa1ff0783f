// A small software renderer for the review sheet: draws the game's meshes and quads with the
// scene's camera, lights and render states the way the game's device does (per-vertex lighting,
// texture stage modulate or select, blending off / alpha / additive, depth test, counter-
// clockwise culling), so the sheet shows the content roughly as a player will see it.
#pragma once

#include <vector>

#include "platform/Matrix.h"
#include "tools/kit/Canvas.h"
#include "tools/kit/ModelFile.h"

namespace vz::content {

// A texture: texel row 0 is v = 0. Sampled bilinearly, clamped at the edges, with straight
// (not premultiplied) alpha as the game's textures hold it.
struct TTexture {
  int Width = 0, Height = 0;
  std::vector<TColour> Texels;
  TColour Sample(float u, float v) const;
};
// A picture file as the game's picture loader makes it: row 0 of the picture is v = 0.
TTexture PictureTexture(const TCanvas& picture);
// With the opaque-white colour key: pure white becomes transparent black.
TTexture KeyedPictureTexture(const TCanvas& picture);
// The brick textures: the picture tinted by (r, g, b), its bottom row at v = 0.
TTexture BrickTexture(const TCanvas& picture, TColour tint);
// One glyph of a font bitmap as the font loader cuts it: columns first..first+width-1, stretched
// to the next power of two by whole columns, bottom row at v = 0, background alpha 0 (white).
TTexture GlyphTexture(const TCanvas& font, int first, int width);

struct TVertex {
  TVec3 Pos, Normal;
  TColour Colour{1, 1, 1, 1};
  float u = 0, v = 0;
};

struct TMaterial {
  TColour Diffuse{1, 1, 1, 1}, Ambient{1, 1, 1, 1}, Specular{0, 0, 0, 0}, Emissive{0, 0, 0, 0};
  float Power = 0;
};

enum class TBlend { Off, Alpha, Additive };

struct TRenderState {
  bool Lighting = true;
  bool Specular = false;
  bool DepthTest = true;
  bool PointLight = true;    // light 4; the directional light 1 is always on
  bool VertexColour = true;  // the vertices carry a diffuse colour (else the material's)
  float AmbientGrey = 69;    // the scene's ambient colour, one grey level
  TBlend Blend = TBlend::Off;
  bool SelectTexture = false;  // colour = texture alone (else texture × diffuse)
  bool AlphaModulate = false;  // alpha = texture × diffuse (else texture alone)
  const TTexture* Texture = nullptr;
  TMaterial Material;
  TMatrix World = MatrixIdentity();
};

// The scene's camera looks at the glass centre (5.5, 10.5) from 19 units in front of it; `zoom`
// narrows its view for close looks (the lights stay where the scene has them).
class TSoftRaster {
 public:
  TSoftRaster(int width, int height, float zoom = 1);
  // Triangle list.
  void Draw(const std::vector<TVertex>& vertices, const TRenderState& state);
  // The menu quad, a unit square centred on the origin (v = 0 at the top), drawn as its strip.
  void DrawQuad(const TRenderState& state, TColour colour = {1, 1, 1, 1});
  // The same with the glyph quad's corners (0..1 across, v = 1 at the top).
  void DrawGlyphQuad(const TRenderState& state, TColour colour);
  const TCanvas& Picture() const { return Picture_; }
  TCanvas& Picture() { return Picture_; }  // to lay a ground before drawing

 private:
  struct TScreenVertex;
  void Raster(const TScreenVertex& a, const TScreenVertex& b, const TScreenVertex& c,
              const TRenderState& state);
  TCanvas Picture_;
  std::vector<float> Depth_;
  float Zoom_;
};

// Vertices of a mesh read from a model file, as the game's loader expands them: textured meshes
// with face normals and white vertices, material-coloured ones with smooth normals; the material
// index of each triangle goes with it.
struct TExpandedMesh {
  std::vector<TVertex> Vertices;
  std::vector<int> Material;  // per triangle; empty for textured meshes
};
TExpandedMesh ExpandMesh(const TMesh& mesh);
// Draws an expanded mesh: textured ones with the state's texture and material, material-coloured
// ones in runs of equal material.
void DrawMesh(TSoftRaster& raster, const TMesh& mesh, const TExpandedMesh& expanded,
              TRenderState state);

}  // namespace vz::content
