// Files for the fuzzers: each input is written where the game's own file readers can read it.
// Every fuzzer process works in a folder of its own under $TMPDIR (else /dev/shm, else /tmp),
// removed when the process ends normally.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vz::fuzz {

// The process's own folder, made on first use.
const std::string& WorkFolder();
// Writes the bytes to `name` inside WorkFolder() (making its folders) and returns the path.
std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size);

}  // namespace vz::fuzz
