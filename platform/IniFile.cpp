#include "platform/IniFile.h"

// Settings are plain single-byte text: no character conversion.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include "platform/Files.h"
#include "platform/TextFile.h"

namespace vz {

struct TIniFile::TImpl {
  CSimpleIniA Ini{false, false, false};  // single-byte, one value per key
};

TIniFile::TIniFile(std::string path) : path_(std::move(path)), impl_(std::make_unique<TImpl>()) {
  try {
    if (auto text = ReadFileIfExists(path_)) impl_->Ini.LoadData(*text);
  } catch (const std::exception&) {
    // An unreadable file reads as empty: every setting takes its default.
  }
}

TIniFile::~TIniFile() = default;

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  const char* text = impl_->Ini.GetValue(section.c_str(), key.c_str(), nullptr);
  if (text == nullptr) return def;
  std::string token(text);
  const auto first = token.find_first_not_of(" \t");
  const auto last = token.find_last_not_of(" \t");
  if (first == std::string::npos) return def;
  token = token.substr(first, last - first + 1);
  std::int32_t value = 0;
  return ParseInt(token, value) ? value : def;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  impl_->Ini.SetValue(section.c_str(), key.c_str(), std::to_string(value).c_str());
}

void TIniFile::Save() const {
  std::string data;
  impl_->Ini.Save(data);
  WriteFileAtomically(path_, data);
}

}  // namespace vz
