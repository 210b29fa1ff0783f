#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Errors.h"

namespace vz {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what, int err) {
  throw InOutError(path + ": " + what + ": " + std::strerror(err));
}

// The temporary file's suffix; mkstemp replaces the six X with letters and digits.
constexpr char kTemporarySuffix[] = ".XXXXXX";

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

// The permissions a saved file gets: those of the file it replaces, or for a new file what the
// process's file-creation mask leaves of read and write for everyone.
mode_t SaveMode(const std::string& target) {
  struct stat info {};
  if (stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void WriteFileAtomically(const std::string& path, const std::string& data) {
  const std::string target = SaveTarget(path);
  const mode_t mode = SaveMode(target);
  std::string tmpl = target + kTemporarySuffix;
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) Fail(path, "cannot create a temporary file", errno);
  const std::string tmp(name.data());
  auto discard = [&](const char* what) {
    const int err = errno;
    close(fd);
    unlink(tmp.c_str());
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
    unlink(tmp.c_str());
    Fail(path, "cannot close", err);
  }
  if (std::rename(tmp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    unlink(tmp.c_str());
    Fail(path, "cannot replace the file", err);
  }
  if (!KeepSavedFiles()) Fail(path, "cannot keep the file in storage", EIO);
}

void RemoveSaveLeftovers(const std::string& path) {
  namespace fs = std::filesystem;
  // A save through a symbolic link leaves its temporary file beside the link's target.
  fs::path file(path);
  try {
    file = SaveTarget(path);
  } catch (const InOutError&) {
    // A link that cannot be followed: only the link's own folder is looked at.
  }
  const std::string prefix = file.filename().string() + ".";
  const std::size_t length = prefix.size() + sizeof kTemporarySuffix - 2;
  auto isLetterOrDigit = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  std::error_code ec;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != length || name.compare(0, prefix.size(), prefix) != 0) continue;
    const auto suffix = name.begin() + static_cast<std::ptrdiff_t>(prefix.size());
    // A suffix of six small letters reads as a word ("backup"): more likely the player's copy
    // than one leftover in about two hundred, so it stays.
    if (!std::all_of(suffix, name.end(), isLetterOrDigit) ||
        std::all_of(suffix, name.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      continue;
    }
    std::error_code kind;
    if (it->is_regular_file(kind) && !it->is_symlink(kind)) fs::remove(it->path(), kind);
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
  for (;;) {
    // The file may grow while it is read: one byte past the limit is enough to refuse it.
    if (size == data.size())
      data.resize(std::min(limit + 1, std::max<std::size_t>(4096, size * 2)));
    const ssize_t n = read(fd, data.data() + size, data.size() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw InOutError(path + ": cannot read the file");
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
    if (size > limit) throw InOutError(tooLarge);
  }
  data.resize(size);
  return data;
}

}  // namespace vz
