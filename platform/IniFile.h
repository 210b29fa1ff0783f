// An INI file of settings, read as Windows programs read theirs: "[section]" lines open sections,
// "key=value" lines hold values (blanks around either part do not count, names compare without
// regard to case), and the first of duplicated keys is the one read. Writing the file back keeps
// every line the game did not change byte for byte: comments, unknown sections and keys, lines
// without "=", an unclosed "[", bytes after a NUL, the file's line breaks; a changed value is
// replaced in its own line, and a new key goes at the end of its section.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace vz {

class TIniFile {
 public:
  // Reads the file; a missing or unreadable file reads as empty.
  explicit TIniFile(std::string path);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  // The value with the blanks around it left out, or nothing when the key is missing.
  std::optional<std::string> ReadString(const std::string& section, const std::string& key) const;
  // The value, or def when the section, the key or a whole decimal number is missing.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  void WriteInteger(const std::string& section, const std::string& key, int value);
  // Writes the file safely (old or new, never damaged). Raises InOutError on failure.
  void Save() const;

  const std::string& Path() const { return path_; }

 private:
  struct TImpl;
  std::string path_;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace vz
