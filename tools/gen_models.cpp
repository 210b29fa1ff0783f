// Writes the model list data/models.dat and the five meshes it names, in slot order: the brick in
// low, medium and high quality, and the glass frames A ("Classic", "Special") and B ("Advanced",
// "Crazy").
//
// Bricks are one unit across, centred on the origin, textured with the brick picture on every
// face (upright as seen from outside). The three qualities are one shape at three resolutions: a
// cube whose edges are rounded over a band at each side of every face, the band cut into 0
// (a plain cube), 1 (a two-facet bevel) or 3 (a rounded bevel) steps. The picture covers each
// face and half of its bevels, so its own bevelled border lies where the mesh turns away.
//
// Frames are drawn additively without the point light, so they are built as bright, thin rails
// that glow along the well's edges and leave its inside dark. They are made in the scene's units
// around the glass centre and then undo the scene's placement of the frame (scaled 1.03 across
// and 0.98 up, moved 0.3 towards the camera), so that on screen they hug the 10 x 20 well: the
// rails stay just outside it, as seen from the camera, and never cover a brick of the edge
// columns. Across and up a frame is centred on the origin; in depth its front rails stand before
// the bricks and its back rails behind them.
//
// Usage: gen_models GAME_DIR
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tools/kit/Generator.h"
#include "tools/kit/ModelFile.h"

namespace vz::content {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// ---- Bricks ----

// A face of the cube: its outward normal and the axes that point right and up on it as seen
// from outside.
struct TCubeFace {
  TVec3 Normal, Right, Up;
};
const TCubeFace kCubeFaces[6] = {
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},   // front, facing the camera
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},   // back
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    // right
    {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  // left
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},    // top
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},  // bottom
};

// Keeps a triangle's corners in the order that faces `outward` (clockwise seen from there).
TIndex3 Facing(const TMesh& mesh, TIndex3 t, TVec3 outward) {
  const TVec3 p0 = mesh.Vertices[std::size_t(t[0])], p1 = mesh.Vertices[std::size_t(t[1])],
              p2 = mesh.Vertices[std::size_t(t[2])];
  if (Dot(Cross(p0 - p1, p1 - p2), outward) < 0) std::swap(t[1], t[2]);
  return t;
}

// A cube of edge 1 whose edges are rounded with `radius`, each face's rounding band cut into
// `steps` facets (0: a plain cube).
TMesh RoundedBrick(float radius, int steps) {
  const float inner = 0.5f - radius;
  // Grid positions across a face: the rounding band is cut at equal angles, so the facets turn
  // by equal steps up to 45 degrees at the cube's edge, where the next face's band takes over.
  std::vector<float> grid;
  for (int k = steps; k >= 1; --k)
    grid.push_back(-inner - radius * std::tan(kPi / 4 * float(k) / float(steps)));
  grid.push_back(steps == 0 ? -0.5f : -inner);
  for (int k = int(grid.size()) - 1; k >= 0; --k) grid.push_back(-grid[std::size_t(k)]);
  const int n = int(grid.size());

  TMesh mesh;
  for (const TCubeFace& face : kCubeFaces) {
    std::vector<int> vertex, tex;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const float a = grid[std::size_t(i)], b = grid[std::size_t(j)];
        const TVec3 onCube = face.Normal * 0.5f + face.Right * a + face.Up * b;
        const TVec3 core{std::clamp(onCube.x, -inner, inner), std::clamp(onCube.y, -inner, inner),
                         std::clamp(onCube.z, -inner, inner)};
        const TVec3 pos = steps == 0 ? onCube : core + Normalised(onCube - core) * radius;
        vertex.push_back(mesh.AddVertex(pos));
        tex.push_back(mesh.AddTexCoord({a + 0.5f, b + 0.5f}));
      }
    for (int j = 0; j + 1 < n; ++j)
      for (int i = 0; i + 1 < n; ++i) {
        // Corners bottom-left, top-left, top-right, bottom-right: clockwise from outside.
        const int bl = j * n + i, tl = (j + 1) * n + i, tr = (j + 1) * n + i + 1,
                  br = j * n + i + 1;
        auto at = [&](const std::vector<int>& v, int c) { return v[std::size_t(c)]; };
        mesh.AddTriangle({at(vertex, bl), at(vertex, tl), at(vertex, tr)},
                         {at(tex, bl), at(tex, tl), at(tex, tr)});
        mesh.AddTriangle({at(vertex, bl), at(vertex, tr), at(vertex, br)},
                         {at(tex, bl), at(tex, tr), at(tex, br)});
      }
  }
  return mesh;
}

// ---- Frames ----

// One cross-section of a rail: points (s, u) around its outline, s along the rail's side axis
// (away from the well) and u along its up axis; each outline edge has a material.
struct TProfile {
  std::vector<float> S, U;
  std::vector<int> EdgeMaterial;  // edge k joins point k and point k + 1 (closed)
  bool Smooth = false;            // neighbouring edges share vertices (a rounded rail)
};

TProfile RoundProfile(float radius, int segments, int material) {
  TProfile p;
  for (int k = 0; k < segments; ++k) {
    const float a = 2 * kPi * float(k) / float(segments);
    p.S.push_back(radius * std::cos(a));
    p.U.push_back(radius * std::sin(a));
    p.EdgeMaterial.push_back(material);
  }
  p.Smooth = true;
  return p;
}

// A station along a rail: its centre, the side and up axes of its cross-section there (the
// side axis already lengthened at a mitred corner).
struct TStation {
  TVec3 Centre, Side, Up;
};

// Sweeps the profile through the stations; closes both ends when `caps`. Along the rail the
// stations share their vertices, so the loader's averaged normals run smoothly along it; across
// the profile they are shared only for a smooth (round) profile, so flat facets stay flat.
void Sweep(TMesh& mesh, const TProfile& profile, const std::vector<TStation>& path, bool caps) {
  const std::size_t count = profile.S.size();
  auto point = [&](const TStation& st, std::size_t k) {
    return st.Centre + st.Side * profile.S[k % count] + st.Up * profile.U[k % count];
  };
  // Per station: the vertex that starts and the one that ends each profile edge.
  std::vector<std::vector<int>> starts, ends;
  for (const TStation& st : path) {
    std::vector<int> s, e;
    for (std::size_t k = 0; k < count; ++k) s.push_back(mesh.AddVertex(point(st, k)));
    for (std::size_t k = 0; k < count; ++k)
      e.push_back(profile.Smooth ? s[(k + 1) % count] : mesh.AddVertex(point(st, k + 1)));
    starts.push_back(s);
    ends.push_back(e);
  }
  for (std::size_t i = 0; i + 1 < path.size(); ++i)
    for (std::size_t k = 0; k < count; ++k) {
      const TVec3 mid = (point(path[i], k) + point(path[i], k + 1) + point(path[i + 1], k) +
                         point(path[i + 1], k + 1)) *
                        0.25f;
      const TVec3 outward = mid - (path[i].Centre + path[i + 1].Centre) * 0.5f;
      const int v0 = starts[i][k], v1 = ends[i][k], v2 = ends[i + 1][k], v3 = starts[i + 1][k];
      mesh.AddTriangle(Facing(mesh, {v0, v1, v2}, outward), profile.EdgeMaterial[k]);
      mesh.AddTriangle(Facing(mesh, {v0, v2, v3}, outward), profile.EdgeMaterial[k]);
    }
  if (!caps) return;
  for (const bool first : {true, false}) {
    const TStation& st = first ? path.front() : path.back();
    const TStation& next = first ? path[1] : path[path.size() - 2];
    const TVec3 outward = st.Centre - next.Centre;
    const int centre = mesh.AddVertex(st.Centre);
    std::vector<int> ring;
    for (std::size_t k = 0; k < count; ++k) ring.push_back(mesh.AddVertex(point(st, k)));
    for (std::size_t k = 0; k < count; ++k)
      mesh.AddTriangle(Facing(mesh, {centre, ring[k], ring[(k + 1) % count]}, outward),
                       profile.EdgeMaterial[k]);
  }
}

const TVec3 kTowardsCamera{0, 0, -1};

// A round bead (a sphere swept pole to pole) of the given radius.
void Bead(TMesh& mesh, TVec3 centre, float radius, int material) {
  const TProfile ring = RoundProfile(1, 12, material);
  std::vector<TStation> path;
  for (int k = 1; k < 8; ++k) {
    const float a = kPi * float(k) / 8;
    const float r = radius * std::sin(a);
    path.push_back({centre + TVec3{0, radius * std::cos(a), 0}, {r, 0, 0}, {0, 0, r}});
  }
  Sweep(mesh, ring, path, true);
}

// Stations of a U-shaped rail around the well: up the left side from its top, round the bottom
// corners on arcs of `corner` radius (0: a mitred corner), up the right side. `halfWidth` and
// `bottom` place the rail's centre line, `top` its ends, `depth` its distance from the camera.
std::vector<TStation> RailPath(float halfWidth, float bottom, float top, float depth, float corner,
                               int arcSteps) {
  const TVec3 z{0, 0, depth};
  std::vector<TStation> path;
  path.push_back({TVec3{-halfWidth, top, 0} + z, {-1, 0, 0}, kTowardsCamera});
  if (corner <= 0) {
    path.push_back({TVec3{-halfWidth, bottom, 0} + z, {-1, -1, 0}, kTowardsCamera});
    path.push_back({TVec3{halfWidth, bottom, 0} + z, {1, -1, 0}, kTowardsCamera});
  } else {
    for (const float side : {-1.0f, 1.0f}) {
      const TVec3 centre{side * (halfWidth - corner), bottom + corner, depth};
      for (int k = 0; k <= arcSteps; ++k) {
        // Left corner: from pointing left (180 degrees) to pointing down (270); right corner:
        // from down to pointing right.
        const float a = kPi * (side < 0 ? 1.0f : 1.5f) + kPi / 2 * float(k) / float(arcSteps);
        const TVec3 out{std::cos(a), std::sin(a), 0};
        path.push_back({centre + out * corner, out, kTowardsCamera});
      }
    }
  }
  path.push_back({TVec3{halfWidth, top, 0} + z, {1, 0, 0}, kTowardsCamera});
  return path;
}

// The well: bricks fill x -5..5 and y -10..10 around the glass centre, z -0.5..0.5 (scene units).
// The rails end a little above its top; what crowns them reaches as far above the centre as the
// bottom rail reaches below it, so the frame is centred on the glass centre.
constexpr float kWellTop = 10.2f;

// Frame A: two round rails, a thick ice-blue one in front of the well and a thin deep-blue one
// behind it, tied by struts at the bottom corners and the tops, with pale beads on the front
// rail's ends.
TMesh GlassFrameA() {
  enum { kIce, kDeep, kBead };
  TMesh mesh;
  mesh.Materials = {{0.5f, 0.85f, 1.0f, 1}, {0.35f, 0.5f, 1.0f, 1}, {1.0f, 0.9f, 0.65f, 1}};
  // In front of the bricks' faces (z -0.5) and behind their backs (z 0.5).
  const float front = -0.75f, back = 0.72f;
  Sweep(mesh, RoundProfile(0.19f, 12, kIce), RailPath(5.24f, -10.24f, kWellTop, front, 0.5f, 9),
        true);
  Sweep(mesh, RoundProfile(0.09f, 8, kDeep), RailPath(5.12f, -10.12f, kWellTop, back, 0.2f, 6),
        true);
  const TProfile strut = RoundProfile(0.06f, 8, kDeep);
  for (const float side : {-1.0f, 1.0f}) {
    // At the bottom corner, where the arcs point diagonally outwards.
    const TVec3 out = Normalised({side, -1, 0});
    const TVec3 frontCorner = TVec3{side * (5.24f - 0.5f), -10.24f + 0.5f, front} + out * 0.5f;
    const TVec3 backCorner = TVec3{side * (5.12f - 0.2f), -10.12f + 0.2f, back} + out * 0.2f;
    const TVec3 frontTop{side * 5.24f, kWellTop - 0.3f, front};
    const TVec3 backTop{side * 5.12f, kWellTop - 0.3f, back};
    for (const auto& [a, b] : {std::pair{frontCorner, backCorner}, std::pair{frontTop, backTop}}) {
      const TVec3 along = Normalised(b - a);
      const TVec3 sideAxis = Normalised(Cross(along, {0, 1, 0}));
      const TVec3 upAxis = Cross(sideAxis, along);
      Sweep(mesh, strut, {{a, sideAxis, upAxis}, {b, sideAxis, upAxis}}, false);
    }
    Bead(mesh, {side * 5.24f, kWellTop, front}, 0.24f, kBead);
  }
  return mesh;
}

// A chamfered bar section: `width` across (side axis), `depth` deep (up axis, towards the
// camera), corners cut by `chamfer`. The face towards the well wears `inner`, the rest `outer`.
TProfile BarProfile(float width, float depth, float chamfer, int outer, int inner) {
  const float w = width / 2, d = depth / 2, c = chamfer;
  TProfile p;
  p.S = {-w, -w + c, w - c, w, w, w - c, -w + c, -w};
  p.U = {-d + c, -d, -d, -d + c, d - c, d, d, d - c};
  // Edges: back-inner chamfer, back, back-outer chamfer, outer side, front-outer chamfer, front,
  // front-inner chamfer, inner side (s = -w faces the well).
  p.EdgeMaterial = {outer, outer, outer, outer, outer, outer, inner, inner};
  return p;
}

// Frame B: three chamfered amber bars meeting in mitred corners, their well-side faces and
// front-inner bevels glowing hot yellow, with red marks every five rows on the side bars. The
// frame is drawn unlit, so its form is painted into its faces: a pale gleam on the front-outer
// bevel, the front in amber, the sides and back in a deep burnt orange.
TMesh GlassFrameB() {
  enum { kAmber, kHot, kMark, kShade, kGleam };
  TMesh mesh;
  mesh.Materials = {{1.0f, 0.55f, 0.15f, 1},
                    {1.0f, 0.9f, 0.5f, 1},
                    {1.0f, 0.28f, 0.14f, 1},
                    {0.55f, 0.22f, 0.05f, 1},
                    {1.0f, 0.85f, 0.62f, 1}};
  TProfile bar = BarProfile(0.36f, 0.6f, 0.1f, kAmber, kHot);
  bar.EdgeMaterial = {kShade, kShade, kShade, kShade, kGleam, kAmber, kHot, kHot};
  const float depth = -0.3f;  // the bars stand over the front half of the bricks' depth
  const std::vector<TStation> rail = RailPath(5.26f, -10.26f, kWellTop, depth, 0, 0);
  // Each bar its own sweep, so the mitred corners stay sharp.
  for (std::size_t i = 0; i + 1 < rail.size(); ++i) Sweep(mesh, bar, {rail[i], rail[i + 1]}, true);
  // Tapered red tips crown the side bars.
  TProfile tip = bar;
  tip.EdgeMaterial.assign(tip.EdgeMaterial.size(), kMark);
  for (const TStation& end : {rail.front(), rail.back()}) {
    const auto shrunk = [&](float rise, float k) {
      return TStation{end.Centre + TVec3{0, rise, 0}, end.Side * k, end.Up * k};
    };
    Sweep(mesh, tip, {shrunk(0, 1), shrunk(0.16f, 0.75f), shrunk(0.24f, 0.3f)}, true);
  }
  const TProfile mark = BarProfile(0.12f, 0.2f, 0.03f, kMark, kMark);
  for (const float side : {-1.0f, 1.0f})
    for (const float y : {-5.0f, 0.0f, 5.0f}) {
      // A short crossbar standing out of the bar's front, pointing away from the well.
      const float z = depth - 0.35f;
      const TVec3 up{0, 1, 0};
      Sweep(mesh, mark,
            {{{side * 5.08f, y, z}, up, kTowardsCamera}, {{side * 5.5f, y, z}, up, kTowardsCamera}},
            true);
    }
  return mesh;
}

// Converts a frame built in scene units around the glass centre to the mesh that the scene's
// placement (scaled by 1.03 across and 0.98 up, moved 0.3 towards the camera) puts there.
TMesh ForSceneScaling(TMesh mesh) {
  for (TVec3& p : mesh.Vertices) p = {p.x / 1.03f, p.y / 0.98f, p.z + 0.3f};
  return mesh;
}

// The files in slot order.
struct TModelEntry {
  const char* File;
  std::function<TMesh()> Build;
};
const TModelEntry kModels[] = {
    {"data/models/brick_low.txt", [] { return RoundedBrick(0, 0); }},
    {"data/models/brick_medium.txt", [] { return RoundedBrick(0.07f, 1); }},
    {"data/models/brick_high.txt", [] { return RoundedBrick(0.2f, 3); }},
    {"data/models/glass_a.txt", [] { return ForSceneScaling(GlassFrameA()); }},
    {"data/models/glass_b.txt", [] { return ForSceneScaling(GlassFrameB()); }},
};

}  // namespace
}  // namespace vz::content

int main(int argc, char** argv) {
  using namespace vz::content;
  return RunGenerator(argc, argv, "gen_models GAME_DIR", [](const std::vector<std::string>& args) {
    std::string list;
    for (const TModelEntry& model : kModels) {
      WriteModelFile(args[0] + "/" + model.File, model.Build());
      list += std::string(model.File) + "\n";
    }
    WriteTextFile(args[0] + "/data/models.dat", list);
  });
}
