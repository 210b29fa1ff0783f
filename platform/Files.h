// File helpers that keep a player's data safe: a save never leaves a damaged file behind.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vz {

// Writes data to path through a temporary file in the same folder, flushed to disk, then renamed
// over the old file: a reader sees the old or the new file, never a mix. When path is a symbolic
// link, the file it leads to is replaced (in that file's folder) and the link stays. The new file
// keeps the old one's permissions; a file that did not exist gets the usual ones (0666 less the
// file-creation mask). Raises InOutError naming the file when any step fails; the old file is then
// left as it was.
void WriteFileAtomically(const std::string& path, const std::string& data);

// Makes the files saved so far last beyond the process, where the backend's file system does not
// by itself: a browser keeps them in its own storage, which is copied to before this returns.
// False when that copy failed. Every save calls it; the desktop's files already last.
bool KeepSavedFiles();

// Removes what WriteFileAtomically leaves beside path when the process is killed half-way through
// a save: regular files named path + "." + six letters or digits (not six small letters, which
// read as a word the player chose), beside the file a symbolic link at path leads to. Nothing
// else is touched.
void RemoveSaveLeftovers(const std::string& path);

// The most the game reads of any one file unless a reader sets its own limit.
inline constexpr std::size_t kReadLimit = std::size_t{64} << 20;

// The whole file, or nothing when it does not exist. Raises InOutError naming the file when it
// exists but cannot be read, is not a regular file (a folder, a FIFO, a device) or holds more than
// limit bytes: a file the player points the game at can neither hang it nor fill its memory.
std::optional<std::string> ReadFileIfExists(const std::string& path,
                                            std::size_t limit = kReadLimit);

}  // namespace vz
