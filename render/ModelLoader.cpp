/*
 * Turns the model files named in a list into vertices in the shared buffers and descriptions in
 * Models. InitModels hands each name to LoadModel, which lets ReadSection collect the file into a
 * TParse and a TDescription, checks the indices, computes normals, expands the triangles and
 * appends them through WriteVertices. The cursors and the slot in Models carry on from one model
 * to the next, and nothing here sets them back, so a reload needs them zeroed first. The buffers
 * in Gpu must exist before loading, or no vertices are copied.
 */
#include "render/ModelLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "common/DebugLog.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"
#include "render/Gpu.h"

namespace vz {

TModelStore Models;

namespace {

struct TVec {
  float x = 0, y = 0, z = 0;
  bool IsZero() const { return x == 0 && y == 0 && z == 0; }
};

TVec Normalised(TVec v) {
  float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector is divided by 1 and stays zero instead of turning into NaN.
  if (length == 0) length = 1;
  return {v.x / length, v.y / length, v.z / length};
}

// Holds either the vertex indices of a triangle or the texture coordinate indices of its corners.
struct TTriple {
  std::int32_t a = 0, b = 0, c = 0;
  int Line = 0;  // where it was read, for errors
};

// Everything one file's parse collects.
struct TParse {
  std::vector<TVec> Vertices;
  std::vector<TTriple> Triangles;
  // Entry i belongs to Triangles[i]; extra entries are ignored.
  std::vector<TTriple> TrianglesTex;
  int TrianglesTexLine = 0;
  std::vector<std::pair<float, float>> Texture;
  std::int32_t MaterialCount = 0;  // M of the last "MaterialList"
  // Grows in step with the description's MaterialIndices, so that a bad index can be reported with
  // its line.
  std::vector<int> MaterialIndexLines;
  std::size_t MaterialsFilled = 0;  // "Material" sections read while M >= 2, across the file
};

// A list's length. No model can use more entries of any list than its buffer holds vertices, so
// a longer list is refused before room is made for it: a few bytes could otherwise ask for
// gigabytes (numbers past the end of the file read as 0).
std::int32_t ReadCount(TTextReader& in, const char* what) {
  // Noted before the read, so the error names the place where the count was expected.
  const int line = in.Line();
  const std::int32_t n = in.ReadInt();
  if (n < 0)
    throw InOutError(in.FileName() + ", line " + std::to_string(line) + ": negative " + what +
                     " count");
  // The cast is sound because negative numbers were refused just above.
  if (static_cast<std::uint32_t>(n) > kModelBufferVertices) {
    throw InOutError(in.FileName() + ", line " + std::to_string(line) + ": " + what + " count " +
                     std::to_string(n) + " is more than the " +
                     std::to_string(kModelBufferVertices) + " vertices a model buffer holds");
  }
  in.SkipLine();
  return n;
}

// One triple stands on each line after the count; whatever follows the third number is skipped.
std::vector<TTriple> ReadTriples(TTextReader& in, const char* what) {
  std::vector<TTriple> triples(static_cast<std::size_t>(ReadCount(in, what)));
  for (TTriple& t : triples) {
    t.Line = in.Line();
    t.a = in.ReadInt();
    t.b = in.ReadInt();
    t.c = in.ReadInt();
    in.SkipLine();
  }
  return triples;
}

[[noreturn]] void Refuse(const std::string& file, int line, const std::string& what) {
  throw InOutError(file + ", line " + std::to_string(line) + ": " + what);
}

// Reads the body that follows a keyword. A repeated list replaces the earlier one, and indices are
// not checked here, because the lists they point into may come later in the file.
void ReadSection(TTextReader& in, const std::string& keyword, TParse& p, TDescription& d) {
  if (keyword == "Vertices") {
    p.Vertices.resize(static_cast<std::size_t>(ReadCount(in, "vertex")));
    for (TVec& v : p.Vertices) {
      v.x = in.ReadReal();
      v.y = in.ReadReal();
      v.z = in.ReadReal();
      in.SkipLine();
    }
  } else if (keyword == "Triangles") {
    p.Triangles = ReadTriples(in, "triangle");
  } else if (keyword == "TrianglesTex") {
    p.TrianglesTexLine = in.Line();
    p.TrianglesTex = ReadTriples(in, "texture triangle");
  } else if (keyword == "Texture") {
    p.Texture.resize(static_cast<std::size_t>(ReadCount(in, "texture coordinate")));
    for (auto& [u, v] : p.Texture) {
      u = in.ReadReal();
      v = in.ReadReal();
      in.SkipLine();
    }
    d.Textured = true;
  } else if (keyword == "MaterialList") {
    p.MaterialCount = ReadCount(in, "material");
    d.Materials.assign(static_cast<std::size_t>(p.MaterialCount), TMaterial{});
    d.MaterialIndices.clear();
    p.MaterialIndexLines.clear();
    // An index list follows in the file when there are at least two materials; with 0 or 1 the
    // next line is already a new section.
    if (p.MaterialCount >= 2) {
      const std::int32_t k = ReadCount(in, "material index");
      for (std::int32_t i = 0; i < k; ++i) {
        p.MaterialIndexLines.push_back(in.Line());
        d.MaterialIndices.push_back(in.ReadInt());
        in.SkipLine();
      }
    }
    // The later of "Texture" and "MaterialList" decides: a textured file needs its "Texture"
    // section after the material list.
    d.Textured = false;
  } else if (keyword == "Material") {
    const int line = in.Line();
    const float r = in.ReadReal(), g = in.ReadReal(), b = in.ReadReal(), a = in.ReadReal();
    in.SkipLine();
    // The three lines after the colour are passed over unread, which leaves the reader at the next
    // section.
    for (int i = 0; i < 3; ++i) in.SkipLine();
    // The count is 0 until a "MaterialList" is read, so a "Material" before it also lands in the
    // single material.
    if (p.MaterialCount < 2) {
      InitMaterial(d.Material, r, g, b, a);
    } else {
      // Sections fill the list in file order. With three materials declared, the fourth section is
      // refused here before it could write past the end.
      if (p.MaterialsFilled >= d.Materials.size()) {
        Refuse(in.FileName(), line, "more \"Material\" sections than the material list declares");
      }
      InitMaterial(d.Materials[p.MaterialsFilled++], r, g, b, a);
    }
  } else {  // "TextureFileName"
    d.TextureFileName = in.ReadLine();
  }
}

// The match is exact, case included. ReadSection takes whatever its other branches do not name for
// "TextureFileName", so a keyword added here needs its own branch there.
bool KnownKeyword(const std::string& line) {
  static const char* const kKeywords[] = {"Vertices",     "Triangles", "TrianglesTex",   "Texture",
                                          "MaterialList", "Material",  "TextureFileName"};
  return std::any_of(std::begin(kKeywords), std::end(kKeywords),
                     [&](const char* k) { return line == k; });
}

// Runs once the whole file is read, so the sections may come in any order. LoadModel relies on it
// when it indexes Vertices and TrianglesTex without checks of its own; the texture coordinate
// indices are checked there, as they are used.
void CheckIndices(const std::string& file, const TParse& p, const TDescription& d) {
  const auto n = static_cast<std::int32_t>(p.Vertices.size());
  for (const TTriple& t : p.Triangles) {
    for (std::int32_t i : {t.a, t.b, t.c}) {
      if (i < 0 || i >= n)
        Refuse(file, t.Line, "vertex index " + std::to_string(i) + " outside the vertex list");
    }
  }
  if (p.MaterialCount >= 2) {
    for (std::size_t i = 0; i < d.MaterialIndices.size(); ++i) {
      const std::int32_t m = d.MaterialIndices[i];
      if (m < 0 || m >= p.MaterialCount) {
        Refuse(file, p.MaterialIndexLines[i],
               "material index " + std::to_string(m) + " outside the materials");
      }
    }
  }
  if (d.Textured && p.TrianglesTex.size() < p.Triangles.size()) {
    Refuse(file, p.TrianglesTexLine, "fewer texture triangles than triangles");
  }
}

// Appends the vertices at the cursor and moves it past them. A missing buffer or a failed lock
// skips the copy, yet the cursor still counts the vertices.
template <typename TVertexRecord>
void WriteVertices(const std::string& file, const TVertexBufferRef& buffer, std::int32_t& cursor,
                   const std::vector<TVertexRecord>& vertices) {
  // Added in 64 bits so the sum cannot overflow. A cursor of 299,997 leaves room for one triangle;
  // two would make 300,003 and are refused with the cursor unmoved.
  if (static_cast<std::int64_t>(cursor) + static_cast<std::int64_t>(vertices.size()) >
      kModelBufferVertices) {
    throw InOutError(file + ": the model does not fit in the vertex buffer");
  }
  // Only the model's own range is locked and handed over: the buffer's tail is not sent again.
  const auto bytes = static_cast<std::uint32_t>(vertices.size() * sizeof(TVertexRecord));
  std::uint8_t* data = nullptr;
  // An empty model must not reach Lock, where a size of 0 means the whole buffer. The offset is in
  // bytes: 36 plain vertices already written give 36 x 24 = 864.
  const bool locked =
      buffer && bytes != 0 &&
      Succeeded(
          buffer->Lock(static_cast<std::uint32_t>(cursor) * sizeof(TVertexRecord), bytes, &data));
  DebugLog(file + " fill VB - lock ok");
  if (locked && data != nullptr) std::memcpy(data, vertices.data(), bytes);
  DebugLog(file + " fill VB - done");
  if (locked) buffer->Unlock();
  cursor += static_cast<std::int32_t>(vertices.size());
}

}  // namespace

void InitMaterial(TMaterial& material, float r, float g, float b, float a) {
  // Starting afresh clears what the caller's material held in its other fields.
  material = TMaterial{};
  material.Diffuse = {r, g, b, a};
  material.Ambient = {r, g, b, a};
}

// Everything is gathered in locals and stored at the end, so a model that is refused leaves its
// slot and the cursors as they were.
void LoadModel(const std::string& fileName) {
  TTextReader in(fileName);
  TDescription d;  // a slot loaded again starts afresh
  TParse p;
  while (!in.Eof()) {
    std::string keyword;
    while (!in.Eof() && keyword.empty()) keyword = in.ReadLine();
    if (keyword.empty()) break;  // only blank lines were left
    if (KnownKeyword(keyword)) {
      ReadSection(in, keyword, p, d);
      DebugLog(fileName + " " + keyword + " done");
    } else {
      // An unknown line is logged and passed over; the next line is then tried as a keyword.
      DebugLog("Error of loading model");
    }
  }
  DebugLog(fileName + " model loads succesfuly");
  CheckIndices(fileName, p, d);
  d.SingleMaterial = p.MaterialCount < 2;

  // Face normals: (P0 - P1) x (P1 - P2), of length 1 (a degenerate triangle keeps (0, 0, 0)).
  std::vector<TVec> face(p.Triangles.size());
  for (std::size_t i = 0; i < p.Triangles.size(); ++i) {
    const TVec& p0 = p.Vertices[static_cast<std::size_t>(p.Triangles[i].a)];
    const TVec& p1 = p.Vertices[static_cast<std::size_t>(p.Triangles[i].b)];
    const TVec& p2 = p.Vertices[static_cast<std::size_t>(p.Triangles[i].c)];
    // The corner order decides which way the normal points: (0,0,0), (1,0,0), (0,1,0) give the
    // edges (-1,0,0) and (1,-1,0) and the normal (0,0,1). Swapping two corners turns it round.
    const TVec e1{p0.x - p1.x, p0.y - p1.y, p0.z - p1.z};
    const TVec e2{p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
    face[i] = Normalised(
        {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x});
  }
  DebugLog(fileName + " normals calculate ok");

  // Smooth normals: each vertex gets the sum of the face normals of the triangles it belongs to
  // (each triangle once, in triangle order), of length 1.
  std::vector<TVec> smooth(p.Vertices.size());
  for (std::size_t i = 0; i < p.Triangles.size(); ++i) {
    const std::int32_t corners[3] = {p.Triangles[i].a, p.Triangles[i].b, p.Triangles[i].c};
    for (int k = 0; k < 3; ++k) {
      // A corner index that repeats an earlier one is skipped: with 5, 7, 5 the third corner adds
      // nothing more to vertex 5.
      if ((k >= 1 && corners[k] == corners[0]) || (k == 2 && corners[2] == corners[1])) continue;
      TVec& s = smooth[static_cast<std::size_t>(corners[k])];
      // Face normals have length 1 or 0, so a large triangle weighs no more than a small one.
      s = {s.x + face[i].x, s.y + face[i].y, s.z + face[i].z};
    }
  }
  for (TVec& s : smooth) {
    // The sum is zero for a vertex in no proper triangle or where opposite faces cancel out; it
    // stays zero.
    if (!s.IsZero()) s = Normalised(s);
  }
  DebugLog(fileName + " smooth normals calculate ok");

  // Textured models take the face normal at all three corners and look flat; plain ones take the
  // smooth normals.
  if (d.Textured) {
    // Taken before WriteVertices moves the cursor: after a first textured model of 12 triangles,
    // the second starts at vertex 36.
    d.FirstVertex = Models.TexVertexCursor;
    std::vector<TTexVertex> vertices;
    vertices.reserve(p.Triangles.size() * 3);
    for (std::size_t i = 0; i < p.Triangles.size(); ++i) {
      const TTriple& t = p.Triangles[i];
      const TTriple& tex = p.TrianglesTex[i];
      const std::int32_t corners[3] = {t.a, t.b, t.c};
      const std::int32_t uvs[3] = {tex.a, tex.b, tex.c};
      for (int k = 0; k < 3; ++k) {
        // The sign is tested first, since a negative index would become a huge number in the cast.
        if (uvs[k] < 0 || static_cast<std::size_t>(uvs[k]) >= p.Texture.size()) {
          throw RangeError(fileName + ", line " + std::to_string(tex.Line) +
                           ": texture coordinate index " + std::to_string(uvs[k]) +
                           " outside the texture list");
        }
        const TVec& pos = p.Vertices[static_cast<std::size_t>(corners[k])];
        const auto& [u, v] = p.Texture[static_cast<std::size_t>(uvs[k])];
        vertices.push_back(
            {pos.x, pos.y, pos.z, face[i].x, face[i].y, face[i].z, 0xFFFFFFFFU, u, v});
      }
    }
    WriteVertices(fileName, Gpu.TexModelVertices, Models.TexVertexCursor, vertices);
  } else {
    d.FirstVertex = Models.PlainVertexCursor;
    std::vector<TPlainVertex> vertices;
    vertices.reserve(p.Triangles.size() * 3);
    for (const TTriple& t : p.Triangles) {
      for (std::int32_t c : {t.a, t.b, t.c}) {
        const TVec& pos = p.Vertices[static_cast<std::size_t>(c)];
        const TVec& n = smooth[static_cast<std::size_t>(c)];
        vertices.push_back({pos.x, pos.y, pos.z, n.x, n.y, n.z});
      }
    }
    WriteVertices(fileName, Gpu.ModelVertices, Models.PlainVertexCursor, vertices);
  }

  d.TriangleCount = static_cast<std::int32_t>(p.Triangles.size());
  DebugLog(fileName + " fill VB - unlock ok");
  Models.ModelDescriptions[Models.NextModelSlot] = std::move(d);
  // Slot 4 is the last. The number stays there, so a further model would take over slot 4 rather
  // than index outside the array.
  if (Models.NextModelSlot < 4) Models.NextModelSlot += 1;
  DebugLog(fileName + " load done!");
}

// The order of names in the list decides the slots, and so which mesh serves as which brick or
// frame.
void InitModels() {
  TTextReader list(kModelListFile);
  while (!list.Eof()) {
    const int line = list.Line();
    std::string name = list.ReadLine();
    if (name.empty()) Refuse(kModelListFile, line, "blank line where a model file name belongs");
    // Names in the list may use backslashes, which are not separators on every platform.
    std::replace(name.begin(), name.end(), '\\', '/');
    std::error_code ec;
    // The error code overload does not throw: a path that cannot be examined counts as missing and
    // is reported with its line in the list.
    if (!std::filesystem::is_regular_file(name, ec))
      Refuse(kModelListFile, line, "the model file " + name + " is missing");
    LoadModel(name);
    DebugLog(name + " - done");
  }
}

}  // namespace vz
