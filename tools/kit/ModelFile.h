// Meshes in the game's model text format: what the mesh generator builds and writes, and a
// small reader for the review sheet and the content tests.
//
// A textured mesh has texture coordinates per triangle corner ("Texture", "TrianglesTex");
// a material-coloured mesh has a material per triangle ("MaterialList", "Material").
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/kit/Canvas.h"

namespace vz::content {

struct TVec3 {
  float x = 0, y = 0, z = 0;
};
TVec3 operator+(TVec3 a, TVec3 b);
TVec3 operator-(TVec3 a, TVec3 b);
TVec3 operator*(TVec3 a, float k);
float Dot(TVec3 a, TVec3 b);
TVec3 Cross(TVec3 a, TVec3 b);
float Length(TVec3 a);
TVec3 Normalised(TVec3 a);

struct TVec2 {
  float u = 0, v = 0;
};

using TIndex3 = std::array<int, 3>;

struct TMesh {
  std::vector<TVec3> Vertices;
  std::vector<TIndex3> Triangles;  // corners in the order that faces the viewer clockwise
  std::vector<TVec2> TexCoords;    // textured meshes
  std::vector<TIndex3> TriangleTex;
  std::vector<TColour> Materials;  // material-coloured meshes
  std::vector<int> TriangleMaterial;

  bool Textured() const { return !TexCoords.empty(); }
  int AddVertex(TVec3 p);
  int AddTexCoord(TVec2 t);
  void AddTriangle(TIndex3 corners, TIndex3 texCorners);  // textured
  void AddTriangle(TIndex3 corners, int material);        // material-coloured
};

// The facing rule the game's loader uses: (P0 − P1) × (P1 − P2), pointing out of a front face.
TVec3 FaceNormal(const TMesh& mesh, int triangle);

void WriteModelFile(const std::string& path, const TMesh& mesh);
// Writes a text file (the model list), creating its folders.
void WriteTextFile(const std::string& path, const std::string& text);

// Reads what WriteModelFile writes (and the same sections in any order). Throws
// std::runtime_error naming the file and line on anything it does not understand.
TMesh ReadModelFile(const std::string& path);

}  // namespace vz::content
