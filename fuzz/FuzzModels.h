// The model loader's surroundings for the model fuzzers: a recording device with the two model
// buffers, and the loader's debug log in the fuzzer's own folder.
#pragma once

namespace vz::fuzz {

// Once, at start: the device, its model buffers, the user folder.
void PrepareModelLoading();
// Before each input: empty cursors and slots, and a fresh debug log so that it does not grow.
void StartModelInput();
// Aborts unless every model's vertices lie within what its buffer holds and every material index
// names one of its materials.
void CheckLoadedModels();

}  // namespace vz::fuzz
