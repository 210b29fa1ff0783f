// Model files and their loader. Every solid object of the scene (the brick in three qualities,
// the two glass frames) is a triangle mesh read at start-up from a text file named in
// data/models.dat. The loader expands each mesh into an unindexed triangle list in one of the
// two shared model vertex buffers; what remains of a model is its TDescription.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Checked.h"
#include "platform/RenderDevice.h"

namespace vz {

// Slots of the model descriptions, by role.
inline constexpr int kSlotBrickLow = 0, kSlotBrickMedium = 1, kSlotBrickHigh = 2;
inline constexpr int kSlotGlassFrameA = 3, kSlotGlassFrameB = 4;

inline constexpr const char* kModelListFile = "data/models.dat";

struct TDescription {
  std::int32_t TriangleCount = 0;
  std::int32_t FirstVertex = 0;  // in TexModelVertices when Textured, else in ModelVertices
  bool Textured = false;
  std::string TextureFileName;  // kept, not otherwise used
  bool SingleMaterial = false;  // drawn with Material alone
  TMaterial Material;
  TTextureRef Texture;  // no step loads one; bound (empty) when a textured model is drawn
  std::vector<TMaterial> Materials;
  std::vector<std::int32_t> MaterialIndices;  // entry i: the material of triangle i
};

// The vertex records of the two model buffers.
struct TPlainVertex {
  float X, Y, Z, NX, NY, NZ;
};
struct TTexVertex {
  float X, Y, Z, NX, NY, NZ;
  std::uint32_t Diffuse;
  float U, V;
};
static_assert(sizeof(TPlainVertex) == 24 && sizeof(TTexVertex) == 36);

// The loader's state: lives for the whole run; a full-screen restore zeroes the cursors and the
// slot and loads everything again into the new buffers.
struct TModelStore {
  CheckedArray<TDescription, 0, 4> ModelDescriptions;
  std::int32_t NextModelSlot = 0;
  std::int32_t PlainVertexCursor = 0;  // vertices written into ModelVertices so far
  std::int32_t TexVertexCursor = 0;    // vertices written into TexModelVertices so far
};

extern TModelStore Models;

// The material of one colour: diffuse = ambient = (r, g, b, a), no specular, no emission.
void InitMaterial(TMaterial& material, float r, float g, float b, float a);

// Loads every model named in data/models.dat into its slot. Raises InOutError naming the file and
// line for a file that cannot be opened, a malformed number, a blank line in the list, or a model
// the loader refuses.
void InitModels();
// Parses one model file into slot NextModelSlot, fills its buffer and moves the slot on. Besides
// malformed numbers it refuses, naming the file and line: a negative count, a count larger than
// a model buffer's vertices (kModelBufferVertices), a vertex index outside the vertex list, a
// material index outside the materials, more "Material" sections than the list declares, a
// textured model with fewer "TrianglesTex" entries than triangles, and a model that would not
// fit in its buffer. A texture-coordinate index outside the "Texture" list is a range error.
void LoadModel(const std::string& fileName);

}  // namespace vz
