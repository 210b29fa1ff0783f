/*
 * Each input goes into a uniquely named folder made when a path is first asked for. A
 * function-local static owns that folder, so its destructor deletes the whole tree at normal exit.
 */
#include "fuzz/FuzzFiles.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace vz::fuzz {

namespace {

std::string BaseFolder() {
  const char* const candidates[] = {std::getenv("TMPDIR"), "/dev/shm", "/tmp"};
  for (const char* candidate : candidates) {
    // With an error code, a candidate that cannot be examined is passed over instead of throwing.
    std::error_code ec;
    if (candidate != nullptr && *candidate != '\0' && std::filesystem::is_directory(candidate, ec))
      return candidate;
  }
  return ".";
}

struct TFolder {
  std::string Path;
  TFolder() {
    std::string pattern = BaseFolder() + "/vz-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
      throw std::runtime_error("cannot make a folder from " + pattern);
    Path = name.data();
  }
  ~TFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
};

}  // namespace

const std::string& WorkFolder() {
  static const TFolder folder;
  return folder.Path;
}

std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = std::filesystem::path(WorkFolder()) / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // A failed open or write leaves the stream failed, so this one test covers both as well as the
  // flush.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
  return path.string();
}

}  // namespace vz::fuzz
