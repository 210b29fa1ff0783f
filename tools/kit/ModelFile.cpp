/*
 * Builds triangle meshes in memory and carries them to and from a sectioned text format. A mesh is
 * filled from the points up: each vertex or coordinate added returns the index that a later
 * triangle refers to. Writing picks the textured or the material sections by whether the mesh has
 * texture coordinates. Reading loads all lines first and walks them with one shared cursor, which
 * each section leaves on the next unread line. Files that cannot be opened and text that does not
 * parse end in std::runtime_error.
 */
#include "tools/kit/ModelFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/kit/ImageFiles.h"

namespace vz::content {

TVec3 operator+(TVec3 a, TVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TVec3 operator-(TVec3 a, TVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TVec3 operator*(TVec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(TVec3 a, TVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TVec3 Cross(TVec3 a, TVec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(TVec3 a) { return std::sqrt(Dot(a, a)); }
// A vector of zero length comes back unchanged instead of being divided by zero, so a triangle
// with no area gets the normal (0, 0, 0).
TVec3 Normalised(TVec3 a) {
  const float l = Length(a);
  return l > 0 ? a * (1 / l) : a;
}

int TMesh::AddVertex(TVec3 p) {
  Vertices.push_back(p);
  return int(Vertices.size()) - 1;
}

int TMesh::AddTexCoord(TVec2 t) {
  TexCoords.push_back(t);
  return int(TexCoords.size()) - 1;
}

// Triangles and TriangleTex grow together, so entry i of both describes the same triangle. Using
// both overloads on one mesh would break that pairing.
void TMesh::AddTriangle(TIndex3 corners, TIndex3 texCorners) {
  Triangles.push_back(corners);
  TriangleTex.push_back(texCorners);
}

void TMesh::AddTriangle(TIndex3 corners, int material) {
  Triangles.push_back(corners);
  TriangleMaterial.push_back(material);
}

// The corner order sets the sign: (0,0,0), (0,1,0), (1,0,0) gives (0,-1,0) × (-1,1,0) = (0,0,-1).
// Swapping two corners turns the normal round.
TVec3 FaceNormal(const TMesh& mesh, int triangle) {
  const TIndex3& t = mesh.Triangles[std::size_t(triangle)];
  const TVec3 p0 = mesh.Vertices[std::size_t(t[0])], p1 = mesh.Vertices[std::size_t(t[1])],
              p2 = mesh.Vertices[std::size_t(t[2])];
  return Normalised(Cross(p0 - p1, p1 - p2));
}

namespace {

// Shortest text that reads back as the same float, always with a full stop.
std::string Number(float v) {
  if (v == 0) v = 0;  // no "-0"
  char buffer[32];
  // to_chars ignores the locale, and 32 characters hold any float in its shortest form. It writes
  // no terminating zero, so the string is built from the two pointers.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

}  // namespace

void WriteModelFile(const std::string& path, const TMesh& mesh) {
  std::ostringstream out;
  out << "Vertices\n" << mesh.Vertices.size() << '\n';
  for (const TVec3& p : mesh.Vertices)
    out << Number(p.x) << ' ' << Number(p.y) << ' ' << Number(p.z) << '\n';
  out << "\nTriangles\n" << mesh.Triangles.size() << '\n';
  for (const TIndex3& t : mesh.Triangles) out << t[0] << ' ' << t[1] << ' ' << t[2] << '\n';
  if (mesh.Textured()) {
    out << "\nTrianglesTex\n" << mesh.TriangleTex.size() << '\n';
    for (const TIndex3& t : mesh.TriangleTex) out << t[0] << ' ' << t[1] << ' ' << t[2] << '\n';
    out << "\nTexture\n" << mesh.TexCoords.size() << '\n';
    for (const TVec2& t : mesh.TexCoords) out << Number(t.u) << ' ' << Number(t.v) << '\n';
  } else {
    out << "\nMaterialList\n" << mesh.Materials.size() << '\n';
    out << mesh.TriangleMaterial.size() << '\n';
    for (const int m : mesh.TriangleMaterial) out << m << '\n';
    for (const TColour& c : mesh.Materials) {
      // Colour, then power, specular and emissive lines, which the game reads past.
      out << "\nMaterial\n"
          << Number(c.r) << ' ' << Number(c.g) << ' ' << Number(c.b) << ' ' << Number(c.a)
          << "\n0\n0 0 0\n0 0 0\n";
    }
  }
  WriteTextFile(path, out.str());
}

void WriteTextFile(const std::string& path, const std::string& text) {
  // Folders come first because opening an ofstream does not create them. The stream check below
  // also catches a failed open, as the insertion leaves the error set.
  MakeParentFolders(path);
  std::ofstream file(path, std::ios::trunc);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path);
}

namespace {

// Parses one model file held as lines. Line_ is the index of the next unread line; keywords,
// counts and number rows all advance it, so the calls must follow the order of the text.
class TModelReader {
 public:
  explicit TModelReader(const std::string& path) : Path_(path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot open " + path);
    for (std::string line; std::getline(file, line);) Lines_.push_back(line);
  }

  TMesh Read() {
    TMesh mesh;
    std::size_t materialCount = 0;
    while (NextKeyword()) {
      const std::string keyword = Lines_[Line_++];
      if (keyword == "Vertices") {
        mesh.Vertices.resize(Count());
        for (TVec3& p : mesh.Vertices) {
          const auto v = Numbers<float, 3>();
          p = {v[0], v[1], v[2]};
        }
      } else if (keyword == "Triangles") {
        mesh.Triangles.resize(Count());
        for (TIndex3& t : mesh.Triangles) t = Numbers<int, 3>();
      } else if (keyword == "TrianglesTex") {
        mesh.TriangleTex.resize(Count());
        for (TIndex3& t : mesh.TriangleTex) t = Numbers<int, 3>();
      } else if (keyword == "Texture") {
        mesh.TexCoords.resize(Count());
        for (TVec2& t : mesh.TexCoords) {
          const auto v = Numbers<float, 2>();
          t = {v[0], v[1]};
        }
        // Texture drops the materials and MaterialList drops the texture coordinates, so when a
        // file holds both, the later one decides the kind of mesh.
        mesh.Materials.clear();
      } else if (keyword == "MaterialList") {
        materialCount = Count();
        mesh.TexCoords.clear();
        mesh.TriangleMaterial.resize(materialCount >= 2 ? Count() : 0);
        for (int& m : mesh.TriangleMaterial) m = Numbers<int, 1>()[0];
      } else if (keyword == "Material") {
        const auto c = Numbers<float, 4>();
        mesh.Materials.push_back({c[0], c[1], c[2], c[3]});
        // Steps over the power, specular and emissive lines without parsing them, which puts the
        // cursor just after the block.
        Line_ += 3;
      } else {
        Fail("unknown section " + keyword);
      }
    }
    if (!mesh.Textured() && mesh.Materials.size() != materialCount)
      Fail("material count does not match the material list");
    return mesh;
  }

 private:
  // Blank lines are allowed only between sections; one inside a section reaches Numbers, which
  // fails on it.
  bool NextKeyword() {
    while (Line_ < Lines_.size() && Lines_[Line_].empty()) ++Line_;
    return Line_ < Lines_.size();
  }
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error(Path_ + ", line " + std::to_string(Line_ + 1) + ": " + what);
  }
  // Read as a signed number so that a minus sign is reported instead of becoming a huge size.
  std::size_t Count() {
    const int n = Numbers<int, 1>()[0];
    if (n < 0) Fail("negative count");
    return std::size_t(n);
  }
  template <typename T, std::size_t N>
  std::array<T, N> Numbers() {
    if (Line_ >= Lines_.size()) Fail("the file ends early");
    std::istringstream in(Lines_[Line_]);
    in.imbue(std::locale::classic());
    std::array<T, N> v{};
    for (T& x : v)
      if (!(in >> x)) Fail("expected " + std::to_string(N) + " numbers");
    // Moves on only after every value has parsed, so a Fail above names the line being read. Text
    // after the Nth number is ignored.
    ++Line_;
    return v;
  }

  std::string Path_;
  std::vector<std::string> Lines_;
  std::size_t Line_ = 0;
};

}  // namespace

TMesh ReadModelFile(const std::string& path) { return TModelReader(path).Read(); }

}  // namespace vz::content
