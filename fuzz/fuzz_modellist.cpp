// The model list (data/models.dat) through InitModels, in a folder that holds a small model under
// each name the game's own list uses. A list it refuses raises InOutError, or RangeError from a
// model it names.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzModels.h"
#include "platform/Errors.h"
#include "render/ModelLoader.h"

namespace {

void Write(const std::string& name, const std::string& text) {
  vz::fuzz::WriteInput(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vz::fuzz::PrepareModelLoading();
  if (chdir(vz::fuzz::WorkFolder().c_str()) != 0) std::abort();
  const std::string vertices = "Vertices\n3\n0 0 0\n1 0 0\n0 1 0\n";
  const std::string triangle = vertices + "Triangles\n1\n0 1 2\n";
  const std::string textured = triangle + "TrianglesTex\n1\n0 1 2\nTexture\n3\n0 0\n1 0\n0 1\n";
  const std::string coloured = vertices +
                               "Triangles\n2\n0 1 2\n0 2 1\nMaterialList\n2\n2\n0\n1\n"
                               "Material\n1 0 0 1\n\n\n\nMaterial\n0 0 1 1\n\n\n\n";
  for (const char* brick : {"brick_low", "brick_medium", "brick_high"})
    Write(std::string("data/models/") + brick + ".txt", textured);
  Write("data/models/glass_a.txt", triangle);
  Write("data/models/glass_b.txt", coloured);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vz::fuzz::WriteInput(vz::kModelListFile, data, size);
  vz::fuzz::StartModelInput();
  try {
    vz::InitModels();
  } catch (const vz::InOutError&) {
    return 0;
  } catch (const vz::RangeError&) {
    return 0;
  }
  vz::fuzz::CheckLoadedModels();
  return 0;
}
