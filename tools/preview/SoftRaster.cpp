/*
 * Builds textures and triangle lists from pictures and meshes, then rasterises them in software.
 * DrawMesh and the two quad helpers all end in Draw, which lights and projects the vertices, drops
 * unusable triangles and passes the others to Raster for texturing, depth testing and blending.
 * The picture and the depth buffer persist between Draw calls and are not cleared after
 * construction, so the order of calls shows in the result. Eye and lights are fixed in world
 * space; objects are placed through the state's World matrix.
 */
#include "tools/preview/SoftRaster.h"

#include <algorithm>
#include <cmath>

namespace vz::content {

// Texel centres lie at half steps, hence the 0.5: with Width 4, u = 0.5 gives x = 1.5, an even mix
// of texels 1 and 2. The clamp makes u = 0 read texel 0 alone. The texture must have at least one
// texel each way, or the clamp bounds cross.
TColour TTexture::Sample(float u, float v) const {
  const float x = std::clamp(u * float(Width) - 0.5f, 0.0f, float(Width - 1));
  const float y = std::clamp(v * float(Height) - 0.5f, 0.0f, float(Height - 1));
  const int x0 = int(x), y0 = int(y);
  const int x1 = std::min(x0 + 1, Width - 1), y1 = std::min(y0 + 1, Height - 1);
  const float tx = x - float(x0), ty = y - float(y0);
  auto at = [&](int px, int py) { return Texels[std::size_t(py * Width + px)]; };
  return Mix(Mix(at(x0, y0), at(x1, y0), tx), Mix(at(x0, y1), at(x1, y1), tx), ty);
}

namespace {

TTexture FromCanvas(const TCanvas& picture, bool bottomUp) {
  TTexture t{picture.Width(), picture.Height(), {}};
  t.Texels.resize(std::size_t(t.Width * t.Height));
  for (int y = 0; y < t.Height; ++y)
    for (int x = 0; x < t.Width; ++x)
      t.Texels[std::size_t(y * t.Width + x)] = picture.At(x, bottomUp ? t.Height - 1 - y : y);
  return t;
}

}  // namespace

TTexture PictureTexture(const TCanvas& picture) { return FromCanvas(picture, false); }

TTexture KeyedPictureTexture(const TCanvas& picture) {
  TTexture t = FromCanvas(picture, false);
  // Halfway between levels 254 and 255 of an 8-bit channel, so 255 passes despite rounding and 254
  // does not.
  const float white = 254.5f / 255;
  for (TColour& c : t.Texels)
    if (c.r >= white && c.g >= white && c.b >= white) c = {0, 0, 0, 0};
  return t;
}

TTexture BrickTexture(const TCanvas& picture, TColour tint) {
  TTexture t = FromCanvas(picture, true);
  // Alpha is forced to 1 whatever the picture or the tint holds.
  for (TColour& c : t.Texels) c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, 1};
  return t;
}

TTexture GlyphTexture(const TCanvas& font, int first, int width) {
  // The smallest power of two that holds the width, but at least 8: width 13 gives 16, width 5
  // gives 8.
  int p = 8;
  while (p < width) p *= 2;
  TTexture t{p, font.Height(), {}};
  t.Texels.resize(std::size_t(p * t.Height));
  for (int y = 0; y < t.Height; ++y)
    for (int x = 0; x < p; ++x) {
      // Integer division repeats columns and never runs past the glyph: for width 13 and p 16, x =
      // 15 reads column 12, the last one.
      TColour c = font.At(first + x * width / p, t.Height - 1 - y);
      // Levels 253 to 255 count as background, a looser test than the picture key's. The
      // near-white colour stays under alpha 0, so filtering at a glyph's edge mixes towards white,
      // not black.
      const bool background = c.r >= 252.5f / 255 && c.g >= 252.5f / 255 && c.b >= 252.5f / 255;
      c.a = background ? 0 : 1;
      t.Texels[std::size_t(y * p + x)] = c;
    }
  return t;
}

namespace {

const TVec3 kEye{5.5f, 10.5f, -19.0f};
const TVec3 kSunDirection = Normalised({0, -1, 1});
const TVec3 kLampPos{5.5f, 10.5f, -2.0f};

// Row vector times matrix, with the translation in the fourth row: w = 1 moves a point, w = 0
// leaves a direction unmoved.
TVec3 Transformed(TVec3 p, const TMatrix& m, float w) {
  return {p.x * m._11 + p.y * m._21 + p.z * m._31 + w * m._41,
          p.x * m._12 + p.y * m._22 + p.z * m._32 + w * m._42,
          p.x * m._13 + p.y * m._23 + p.z * m._33 + w * m._43};
}

// Add and Times keep the alpha of the first argument, so the order of arguments matters to
// callers.
TColour Add(TColour a, TColour b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a}; }
TColour Times(TColour a, TColour b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a}; }
TColour Clamped(TColour c) { return {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a)}; }

// Per-vertex lighting of the fixed-function pipeline: the diffuse colour and the specular colour.
void Light(const TVertex& v, TVec3 pos, TVec3 normal, const TRenderState& s, TColour& diffuse,
           TColour& specular) {
  const TColour cd = s.VertexColour ? v.Colour : s.Material.Diffuse;
  if (!s.Lighting) {
    diffuse = s.VertexColour ? v.Colour : TColour{1, 1, 1, 1};
    specular = {0, 0, 0, 0};
    return;
  }
  const float g = s.AmbientGrey / 255.0f;
  TColour ambient{g, g, g, 0}, lit{0, 0, 0, 0}, shine{0, 0, 0, 0};
  const TVec3 view = Normalised(kEye - pos);
  auto addLight = [&](TVec3 toLight, float atten, TColour amb, TColour dif, TColour spec) {
    ambient = Add(ambient, Scaled(amb, atten));
    // The light's ambient share is already added here, so a surface turned away from the light
    // still receives it and loses just the diffuse and specular parts.
    const float nl = Dot(normal, toLight);
    if (nl <= 0) return;
    lit = Add(lit, Scaled(dif, nl * atten));
    const float nh = std::max(0.0f, Dot(normal, Normalised(toLight + view)));
    shine = Add(shine, Scaled(spec, std::pow(nh, s.Material.Power) * atten));
  };
  // The constant is the way the light travels; addLight wants the way back to the light.
  addLight(kSunDirection * -1, 1, {0.05f, 0.05f, 0.05f, 0}, {0.4f, 0.4f, 0.4f, 0},
           {0.3f, 0.3f, 0.3f, 0});
  if (s.PointLight) {
    const TVec3 d = kLampPos - pos;
    const float dist = Length(d);
    // The lamp stops abruptly beyond 10 units. At distance 2 its factor is 1 / (1 + 1) = 0.5, at
    // 10 it is 1/6.
    if (dist <= 10)
      addLight(d * (1 / dist), 1 / (1 + 0.5f * dist), {0.6f, 0.6f, 0.6f, 0}, {0.3f, 0.3f, 0.3f, 0},
               {1, 1, 1, 0});
  }
  diffuse =
      Clamped(Add(Add(s.Material.Emissive, Times(s.Material.Ambient, ambient)), Times(cd, lit)));
  // The sum above carries the emissive alpha; opacity has to come from the vertex or material
  // diffuse colour instead.
  diffuse.a = cd.a;
  specular = s.Specular ? Clamped(Times(s.Material.Specular, shine)) : TColour{0, 0, 0, 0};
}

}  // namespace

struct TSoftRaster::TScreenVertex {
  float x, y, z, invW;  // pixels, camera depth, 1 / depth
  TColour Diffuse, Specular;
  float u, v;
};

TSoftRaster::TSoftRaster(int width, int height, float zoom)
    : Picture_(width, height, {0, 0, 0, 1}),
      Depth_(std::size_t(width * height), 1e30f),
      Zoom_(zoom) {}

// Takes three vertices per triangle; one or two left over at the end are ignored.
void TSoftRaster::Draw(const std::vector<TVertex>& vertices, const TRenderState& state) {
  const float w = float(Picture_.Width()), h = float(Picture_.Height());
  std::vector<TScreenVertex> screen;
  screen.reserve(vertices.size());
  for (const TVertex& v : vertices) {
    const TVec3 world = Transformed(v.Pos, state.World, 1);
    const TVec3 normal = Normalised(Transformed(v.Normal, state.World, 0));
    TScreenVertex s{};
    Light(v, world, normal, state, s.Diffuse, s.Specular);
    // The camera looks straight along +z, so subtracting the eye is the whole view transform.
    const TVec3 cam = world - kEye;
    // The scene's projection: 1.3728658 and 1.8304877 across and up, a 4:3 view.
    s.z = cam.z;
    // Depth may be zero or negative here; the near test below drops such triangles before their
    // screen positions are used.
    s.invW = 1 / cam.z;
    // For width 640 and zoom 1, a point 5 units right of the eye at depth 19 gives 0.361, hence
    // pixel 435.6. Doubling the zoom doubles the offset from the centre.
    s.x = (cam.x * 1.3728658f * Zoom_ * s.invW + 1) / 2 * w;
    s.y = (1 - cam.y * 1.8304877f * Zoom_ * s.invW) / 2 * h;
    s.u = v.u;
    s.v = v.v;
    screen.push_back(s);
  }
  for (std::size_t i = 0; i + 2 < screen.size(); i += 3) {
    const TScreenVertex &a = screen[i], &b = screen[i + 1], &c = screen[i + 2];
    // There is no clipping: one corner nearer than 1 drops the whole triangle.
    if (a.z < 1 || b.z < 1 || c.z < 1) continue;  // nothing of the game comes that close
    // Screen y grows downwards: a clockwise triangle as the viewer sees it has a positive area.
    const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    // This also removes triangles of zero area, by which Raster would otherwise divide. Corners
    // (0,0), (10,0), (0,10) give +100; swapping the last two gives -100.
    if (area <= 0) continue;  // counter-clockwise culling
    Raster(a, b, c, state);
  }
}

namespace {

// Whether a pixel with weight w against the edge from p to q lies inside (top-left rule).
template <typename TPoint>
bool Covers(float w, const TPoint& p, const TPoint& q) {
  // A weight of zero means the pixel centre is exactly on the edge. Corners run clockwise with y
  // downwards, so a left edge goes up (dy < 0) and a top edge goes right. Neighbouring triangles
  // run along their shared edge in opposite directions, so just one of them claims it.
  if (w != 0) return w > 0;
  const float dx = q.x - p.x, dy = q.y - p.y;
  return dy < 0 || (dy == 0 && dx > 0);
}

}  // namespace

void TSoftRaster::Raster(const TScreenVertex& a, const TScreenVertex& b, const TScreenVertex& c,
                         const TRenderState& s) {
  // The bounding box is cut to the picture; a triangle wholly outside gives an empty loop.
  const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
  const int x1 = std::min(Picture_.Width() - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
  const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
  const int y1 = std::min(Picture_.Height() - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
  const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  for (int py = y0; py <= y1; ++py)
    for (int px = x0; px <= x1; ++px) {
      const float fx = float(px) + 0.5f, fy = float(py) + 0.5f;
      // Each weight belongs to the corner opposite its edge; inside the triangle all are positive,
      // and they sum to 1.
      const float wa = ((b.x - fx) * (c.y - fy) - (c.x - fx) * (b.y - fy)) / area;
      const float wb = ((c.x - fx) * (a.y - fy) - (a.x - fx) * (c.y - fy)) / area;
      const float wc = ((a.x - fx) * (b.y - fy) - (b.x - fx) * (a.y - fy)) / area;
      // A pixel centre on an edge belongs to one triangle only: the one whose edge is a top or
      // a left one, as the game's renderer has it, so a quad's diagonal is not drawn twice.
      if (!Covers(wa, b, c) || !Covers(wb, c, a) || !Covers(wc, a, b)) continue;
      // Perspective-correct weights.
      const float pa = wa * a.invW, pb = wb * b.invW, pc = wc * c.invW;
      // 1 / depth is linear across the screen, depth is not. Halfway between depths 10 and 20 the
      // sum is 0.05 + 0.025 = 0.075, so z is 13.3 and the nearer corner counts for two thirds.
      const float sum = pa + pb + pc;
      const float z = 1 / sum;
      float& depth = Depth_[std::size_t(py * Picture_.Width() + px)];
      // Less-equal, with room for the rounding of coplanar quads drawn one over another.
      if (s.DepthTest && z > depth + 1e-4f) continue;
      auto lerp = [&](float va, float vb, float vc) { return (va * pa + vb * pb + vc * pc) / sum; };
      auto lerpColour = [&](const TColour& ca, const TColour& cb, const TColour& cc) {
        return TColour{lerp(ca.r, cb.r, cc.r), lerp(ca.g, cb.g, cc.g), lerp(ca.b, cb.b, cc.b),
                       lerp(ca.a, cb.a, cc.a)};
      };
      const TColour diffuse = lerpColour(a.Diffuse, b.Diffuse, c.Diffuse);
      const TColour tex = s.Texture ? s.Texture->Sample(lerp(a.u, b.u, c.u), lerp(a.v, b.v, c.v))
                                    : TColour{1, 1, 1, 1};
      TColour out = s.SelectTexture ? tex : Times(tex, diffuse);
      out.a = s.AlphaModulate ? tex.a * diffuse.a : tex.a;
      // Specular is added after texturing, so the texture does not tint highlights, and before
      // blending, so alpha blending fades them too.
      out = Clamped(Add(out, lerpColour(a.Specular, b.Specular, c.Specular)));
      TColour& dst = Picture_.At(px, py);
      switch (s.Blend) {
        case TBlend::Off:
          dst = {out.r, out.g, out.b, 1};
          break;
        case TBlend::Alpha:
          dst = Mix(dst, {out.r, out.g, out.b, 1}, out.a);
          break;
        case TBlend::Additive:
          // The colour is added in full; its alpha does not scale it.
          dst = Clamped(Add(dst, out));
          break;
      }
      // Depth is written even where alpha is 0, so blended surfaces must be drawn after what
      // should show through them.
      if (s.DepthTest) depth = z;
    }
}

void TSoftRaster::DrawQuad(const TRenderState& state, TColour colour) {
  // The menu quad's normals, the last one askew as the game has it.
  const TVec3 n{-1, 0, 0}, last = Normalised({-1, 1, 0});
  const TVertex tl{{-0.5f, 0.5f, 0}, n, colour, 0, 0}, tr{{0.5f, 0.5f, 0}, n, colour, 1, 0};
  const TVertex bl{{-0.5f, -0.5f, 0}, n, colour, 0, 1};
  // With an unrotated World the other corners get no diffuse sunlight, while this one gets 0.4 ×
  // 0.5 = 0.2, so lighting brightens towards the bottom right.
  const TVertex br{{0.5f, -0.5f, 0}, last, colour, 1, 1};
  Draw({tl, tr, bl, bl, tr, br}, state);
}

// The origin is the middle of the left edge, so scaling in x widens a glyph to the right. v = 1 at
// the top matches the bottom-up rows of GlyphTexture.
void TSoftRaster::DrawGlyphQuad(const TRenderState& state, TColour colour) {
  const TVec3 n{0, 0, -1};
  const TVertex tl{{0, 0.5f, 0}, n, colour, 0, 1}, tr{{1, 0.5f, 0}, n, colour, 1, 1};
  const TVertex bl{{0, -0.5f, 0}, n, colour, 0, 0}, br{{1, -0.5f, 0}, n, colour, 1, 0};
  Draw({tl, tr, bl, bl, tr, br}, state);
}

// Emits three vertices per triangle in mesh order; DrawMesh relies on triangle t starting at
// vertex 3t.
TExpandedMesh ExpandMesh(const TMesh& mesh) {
  TExpandedMesh out;
  const std::size_t count = mesh.Triangles.size();
  std::vector<TVec3> faces(count), smooth(mesh.Vertices.size());
  for (std::size_t t = 0; t < count; ++t) {
    faces[t] = FaceNormal(mesh, int(t));
    for (const int corner : mesh.Triangles[t])
      smooth[std::size_t(corner)] = smooth[std::size_t(corner)] + faces[t];
  }
  for (std::size_t t = 0; t < count; ++t)
    for (int k = 0; k < 3; ++k) {
      const int corner = mesh.Triangles[t][std::size_t(k)];
      TVertex v;
      v.Pos = mesh.Vertices[std::size_t(corner)];
      if (mesh.Textured()) {
        v.Normal = faces[t];
        const TVec2 uv = mesh.TexCoords[std::size_t(mesh.TriangleTex[t][std::size_t(k)])];
        v.u = uv.u;
        v.v = uv.v;
      } else {
        // The sum of the normals of all triangles that share this vertex, so shading runs smoothly
        // across their edges.
        v.Normal = Normalised(smooth[std::size_t(corner)]);
      }
      out.Vertices.push_back(v);
    }
  if (!mesh.Textured()) out.Material = mesh.TriangleMaterial;
  return out;
}

void DrawMesh(TSoftRaster& raster, const TMesh& mesh, const TExpandedMesh& expanded,
              TRenderState state) {
  if (mesh.Textured()) {
    state.VertexColour = true;
    raster.Draw(expanded.Vertices, state);
    return;
  }
  state.VertexColour = false;
  state.Texture = nullptr;
  for (std::size_t m = 0; m < mesh.Materials.size(); ++m) {
    std::vector<TVertex> run;
    // Triangles whose index matches no entry in Materials are not drawn.
    for (std::size_t t = 0; t < expanded.Material.size(); ++t)
      if (expanded.Material[t] == int(m))
        run.insert(run.end(), expanded.Vertices.begin() + std::ptrdiff_t(3 * t),
                   expanded.Vertices.begin() + std::ptrdiff_t(3 * t + 3));
    const TColour c = mesh.Materials[m];
    // The colour serves as both diffuse and ambient, so shaded sides keep their hue; black
    // specular leaves these meshes without highlights.
    state.Material = {c, c, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
    raster.Draw(run, state);
  }
}

}  // namespace vz::content
