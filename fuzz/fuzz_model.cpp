// A model file through LoadModel, into the model buffers of a recording device. A file it refuses
// raises InOutError or RangeError (a texture-coordinate index); one it takes fills exactly its
// triangles' vertices into one buffer and moves the slot on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzModels.h"
#include "platform/Errors.h"
#include "render/ModelLoader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vz::fuzz::PrepareModelLoading();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = vz::fuzz::WriteInput("model.txt", data, size);
  vz::fuzz::StartModelInput();
  try {
    vz::LoadModel(file);
  } catch (const vz::InOutError&) {
    return 0;
  } catch (const vz::RangeError&) {
    return 0;
  }
  vz::fuzz::CheckLoadedModels();
  const vz::TModelStore& m = vz::Models;
  const vz::TDescription& d = m.ModelDescriptions[0];
  const std::int32_t written = d.Textured ? m.TexVertexCursor : m.PlainVertexCursor;
  const std::int32_t other = d.Textured ? m.PlainVertexCursor : m.TexVertexCursor;
  if (m.NextModelSlot != 1 || written != 3 * d.TriangleCount || other != 0) std::abort();
  return 0;
}
