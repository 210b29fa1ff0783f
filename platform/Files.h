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

// While one lives, the folder a save to path goes to (beside the end of its links) is in use: no
// copy of the game clears the files of saves in progress there (RemoveSaveLeftovers). Every save
// holds one; a caller that keeps files under SaveInProgressName names across several saves holds
// one over all of them. A lock the system cannot give (a network folder) is done without.
class TSaveLock {
 public:
  explicit TSaveLock(const std::string& path);
  ~TSaveLock();
  TSaveLock(const TSaveLock&) = delete;
  TSaveLock& operator=(const TSaveLock&) = delete;

 private:
  int fd_ = -1;
};

// WriteFileAtomically in two steps, for a caller that orders the save among other files' changes:
// the constructor writes the new contents beside the file and flushes them (raising InOutError as
// WriteFileAtomically does); Commit puts them in the file's place at once. A save destroyed
// before its Commit leaves the file and its folder as they were.
class TPreparedSave {
 public:
  TPreparedSave(const std::string& path, const std::string& data);
  ~TPreparedSave();
  TPreparedSave(const TPreparedSave&) = delete;
  TPreparedSave& operator=(const TPreparedSave&) = delete;
  void Commit();

 private:
  std::string path_, target_, temporary_;
  TSaveLock lock_;
};

// The name of a file that stands beside path only while a save is under way: path +
// ".vexel-zuriz-save-" + tag, a tag of six letters or digits. Nothing but the game makes such
// names.
std::string SaveInProgressName(const std::string& path, const std::string& tag);

// Removes what saves killed half-way left beside path: regular files under SaveInProgressName
// names, beside the file a symbolic link at path leads to. Nothing else is touched, and nothing at
// all while any process holds a TSaveLock on that folder (another copy of the game in the middle
// of a save): its files are then cleared at a later start. False when the folder was in use.
bool RemoveSaveLeftovers(const std::string& path);

// Moves a damaged file of the player's out of the way, to path + ".damaged", or when a copy kept
// earlier has that name, ".damaged-2", ".damaged-3"...: a kept copy is never overwritten. The
// name it got; raises InOutError naming the file when it cannot be moved.
std::string KeepDamagedFile(const std::string& path);

// Renames from to to unless something is at to already: 0 when it did, else the error number
// (EEXIST when to was taken). The backend's file system decides how that is made safe.
int RenameWithoutReplacing(const std::string& from, const std::string& to);

// Makes the files saved so far last beyond the process, where the backend's file system does not
// by itself: a browser keeps them in its own storage, which is copied to before this returns.
// False when that copy failed. Every save calls it; the desktop's files already last.
bool KeepSavedFiles();

// The most the game reads of any one file unless a reader sets its own limit.
inline constexpr std::size_t kReadLimit = std::size_t{64} << 20;

// The whole file, or nothing when it does not exist. Raises InOutError naming the file when it
// exists but cannot be read, is not a regular file (a folder, a FIFO, a device) or holds more than
// limit bytes: a file the player points the game at can neither hang it nor fill its memory.
std::optional<std::string> ReadFileIfExists(const std::string& path,
                                            std::size_t limit = kReadLimit);

}  // namespace vz
