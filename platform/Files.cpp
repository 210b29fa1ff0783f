#include "platform/Files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/Errors.h"

namespace vz {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what, int err) {
  throw InOutError(path + ": " + what + ": " + std::strerror(err));
}

// What every name of a save in progress holds after the file's own name.
constexpr char kSaveMark[] = ".vexel-zuriz-save-";
constexpr std::size_t kTagLength = 6;

// The file a save really replaces: path itself, or the end of its chain of symbolic links (which
// may not exist yet). A player who links config.ini into a dotfiles folder keeps the link.
std::string SaveTarget(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path target(path);
  // As many links as the system itself follows before it gives up on a loop.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec))) return target.string();
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) Fail(path, "cannot read the symbolic link", ec.value());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  Fail(path, "cannot follow the symbolic links", ELOOP);
}

std::string FolderOf(const std::string& file) {
  const std::filesystem::path p(file);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// The folder's descriptor for its lock, or -1.
int OpenFolder(const std::string& folder) {
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The permissions a saved file gets: those of the file it replaces, or for a new file what the
// process's file-creation mask leaves of read and write for everyone.
mode_t SaveMode(const std::string& target) {
  struct stat info {};
  if (stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file a save through path really replaces, for a lock taken before the save begins; path
// itself when its links cannot be followed (the save then says why).
std::string LockTarget(const std::string& path) {
  try {
    return SaveTarget(path);
  } catch (const InOutError&) {
    return path;
  }
}

}  // namespace

TSaveLock::TSaveLock(const std::string& path) : fd_(OpenFolder(FolderOf(LockTarget(path)))) {
  if (fd_ < 0) return;
  // Only a clean-up holds the folder the other way, for as long as a few removals take; a
  // stranger holding it longer does not stop the save.
  for (int tries = 0; tries < 2000; ++tries) {
    if (flock(fd_, LOCK_SH | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TSaveLock::~TSaveLock() {
  if (fd_ >= 0) close(fd_);
}

std::string SaveInProgressName(const std::string& path, const std::string& tag) {
  return path + kSaveMark + tag;
}

TPreparedSave::TPreparedSave(const std::string& path, const std::string& data)
    : path_(path), target_(SaveTarget(path)), lock_(path) {
  const mode_t mode = SaveMode(target_);
  const std::string tmpl = SaveInProgressName(target_, std::string(kTagLength, 'X'));
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) Fail(path, "cannot create a temporary file", errno);
  temporary_ = name.data();
  auto discard = [&](const char* what) {
    const int err = errno;
    close(fd);
    unlink(temporary_.c_str());
    Fail(path, what, err);
  };
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = write(fd, data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      discard("cannot write");
    }
    written += static_cast<std::size_t>(n);
  }
  if (fsync(fd) != 0) discard("cannot flush to disk");
  if (fchmod(fd, mode) != 0) discard("cannot set permissions");
  if (close(fd) != 0) {
    const int err = errno;
    unlink(temporary_.c_str());
    Fail(path, "cannot close", err);
  }
}

TPreparedSave::~TPreparedSave() {
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

void TPreparedSave::Commit() {
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    unlink(temporary_.c_str());
    temporary_.clear();
    Fail(path_, "cannot replace the file", err);
  }
  temporary_.clear();
  if (!KeepSavedFiles()) Fail(path_, "cannot keep the file in storage", EIO);
}

void WriteFileAtomically(const std::string& path, const std::string& data) {
  TPreparedSave(path, data).Commit();
}

bool RemoveSaveLeftovers(const std::string& path) {
  namespace fs = std::filesystem;
  // A save through a symbolic link leaves its temporary file beside the link's target; a link
  // that cannot be followed has only its own folder looked at.
  const fs::path file = LockTarget(path);
  const std::string folder = FolderOf(file.string());
  const int fd = OpenFolder(folder);
  if (fd < 0) return true;  // no folder, nothing left in it
  struct TCloser {
    int Fd;
    ~TCloser() { close(Fd); }
  } closer{fd};
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  const std::string prefix = SaveInProgressName(file.filename().string(), "");
  auto isLetterOrDigit = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + kTagLength || name.compare(0, prefix.size(), prefix) != 0)
      continue;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     isLetterOrDigit))
      continue;
    std::error_code kind;
    if (it->is_regular_file(kind) && !it->is_symlink(kind)) fs::remove(it->path(), kind);
  }
  return true;
}

std::string KeepDamagedFile(const std::string& path) {
  for (int copy = 1;; ++copy) {
    std::string kept = path + ".damaged";
    if (copy > 1) kept += '-' + std::to_string(copy);
    // Moved only under a name nothing holds yet.
    const int err = RenameWithoutReplacing(path, kept);
    if (err == 0) return kept;
    if (err != EEXIST || copy >= 1000) Fail(path, "cannot keep the damaged file", err);
  }
}

std::optional<std::string> ReadFileIfExists(const std::string& path, std::size_t limit) {
  // Opened without waiting, so that a FIFO is refused instead of waiting for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw InOutError(path + ": cannot open the file");
  }
  struct TCloser {
    int Fd;
    ~TCloser() { close(Fd); }
  } closer{fd};
  struct stat info {};
  if (fstat(fd, &info) != 0) throw InOutError(path + ": cannot read the file");
  if (!S_ISREG(info.st_mode)) throw InOutError(path + ": not a regular file");
  const std::string tooLarge = path + ": larger than " +
                               (limit % (1 << 20) == 0 ? std::to_string(limit >> 20) + " MiB"
                                                       : std::to_string(limit) + " bytes") +
                               ", the most the game reads of one file";
  if (static_cast<std::uintmax_t>(info.st_size) > limit) throw InOutError(tooLarge);
  std::string data(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t size = 0;
  // The file may have grown or shrunk since it was measured: a read of its size first, then
  // small reads until its end (one byte past the limit is enough to refuse it). A file that is
  // as large as it said costs no larger buffer than itself.
  char more[4096];
  for (;;) {
    const bool inPlace = size < data.size();
    const ssize_t n =
        inPlace ? read(fd, data.data() + size, data.size() - size) : read(fd, more, sizeof more);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw InOutError(path + ": cannot read the file");
    }
    if (n == 0) break;
    if (!inPlace) data.append(more, static_cast<std::size_t>(n));
    size += static_cast<std::size_t>(n);
    if (size > limit) throw InOutError(tooLarge);
  }
  data.resize(size);
  return data;
}

}  // namespace vz
