// An INI file of integer settings. Sections and keys the game does not touch are kept when it
// writes the file back.
#pragma once

#include <memory>
#include <string>

namespace vz {

class TIniFile {
 public:
  // Reads the file; a missing or unreadable file reads as empty.
  explicit TIniFile(std::string path);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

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
