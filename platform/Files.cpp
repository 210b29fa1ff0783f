#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/Errors.h"

namespace vz {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what, int err) {
  throw InOutError(path + ": " + what + ": " + std::strerror(err));
}

}  // namespace

void WriteFileAtomically(const std::string& path, const std::string& data) {
  std::string tmpl = path + ".XXXXXX";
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
  if (fchmod(fd, 0644) != 0) discard("cannot set permissions");
  if (close(fd) != 0) {
    const int err = errno;
    unlink(tmp.c_str());
    Fail(path, "cannot close", err);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    unlink(tmp.c_str());
    Fail(path, "cannot replace the file", err);
  }
}

std::optional<std::string> ReadFileIfExists(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InOutError(path + ": cannot open the file");
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw InOutError(path + ": cannot read the file");
  return buffer.str();
}

}  // namespace vz
