/*
 * Sets up the loader's global state once, resets it before each input, and afterwards aborts if
 * the loaded descriptions contradict the vertex cursors or their own material lists.
 */
#include "fuzz/FuzzModels.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "common/DebugLog.h"
#include "fuzz/FuzzFiles.h"
#include "platform/Paths.h"
#include "platform/RecordingDevice.h"
#include "render/Display.h"
#include "render/Gpu.h"
#include "render/ModelLoader.h"

namespace vz::fuzz {

void PrepareModelLoading() {
  SetUserDir(WorkFolder());
  Gpu.Device = std::make_unique<TRecordingDevice>();
  if (Failed(CreateModelBuffers())) std::abort();
}

void StartModelInput() {
  StartDebugLog();
  Models = {};
}

void CheckLoadedModels() {
  // Bounding the cursors by the capacity first lets the loop below compare each model with its
  // cursor alone.
  if (Models.PlainVertexCursor > static_cast<std::int32_t>(kModelBufferVertices) ||
      Models.TexVertexCursor > static_cast<std::int32_t>(kModelBufferVertices)) {
    std::abort();
  }
  for (const TDescription& d : Models.ModelDescriptions) {
    const std::int32_t cursor = d.Textured ? Models.TexVertexCursor : Models.PlainVertexCursor;
    // The 64-bit factor prevents overflow: 1,000,000,000 triangles make 3,000,000,000 vertices,
    // beyond 32 bits.
    if (d.FirstVertex < 0 || d.FirstVertex + std::int64_t{3} * d.TriangleCount > cursor)
      std::abort();
    if (!d.SingleMaterial) {
      for (std::int32_t m : d.MaterialIndices) {
        if (m < 0 || static_cast<std::size_t>(m) >= d.Materials.size()) std::abort();
      }
    }
  }
}

}  // namespace vz::fuzz
