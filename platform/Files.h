// File helpers that keep a player's data safe: a save never leaves a damaged file behind.
#pragma once

#include <optional>
#include <string>

namespace vz {

// Writes data to path through a temporary file in the same folder, flushed to disk, then renamed
// over the old file: a reader sees the old or the new file, never a mix. Raises InOutError naming
// the file when any step fails; the old file is then left as it was.
void WriteFileAtomically(const std::string& path, const std::string& data);

// The whole file, or nothing when it does not exist. Raises InOutError when it exists but cannot
// be read.
std::optional<std::string> ReadFileIfExists(const std::string& path);

}  // namespace vz
