#include "platform/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Files.h"
#include "platform/TextFile.h"

namespace vz {

namespace {

constexpr const char* kBlanks = " \t";

// One line of the file: its text and its own line break ("\r\n", "\n", or none on a last line).
struct TLine {
  std::string Body;
  std::string Ending;
};

bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// "[name]" opens a section; a "[" without its "]" is an ordinary line, not a header.
std::optional<std::string> SectionName(const std::string& body) {
  const std::string line = Trimmed(body);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const auto close = line.find(']');
  if (close == std::string::npos) return std::nullopt;
  return Trimmed(line.substr(1, close - 1));
}

// The key of a "key=value" line; nothing for comments, blank lines and lines without "=".
std::optional<std::string> KeyName(const std::string& body) {
  const std::string line = Trimmed(body);
  if (line.empty() || line.front() == ';' || line.front() == '#') return std::nullopt;
  const auto equals = body.find('=');
  if (equals == std::string::npos) return std::nullopt;
  std::string key = Trimmed(body.substr(0, equals));
  if (key.empty()) return std::nullopt;
  return key;
}

// Where the value of a "key=value" line starts and ends, blanks around it left out.
std::pair<std::size_t, std::size_t> ValueSpan(const std::string& body) {
  const std::size_t equals = body.find('=');
  const std::size_t first = std::min(body.size(), body.find_first_not_of(kBlanks, equals + 1));
  const std::size_t last = body.find_last_not_of(kBlanks);
  return {first, std::max(first, last + 1)};
}

}  // namespace

struct TIniFile::TImpl {
  std::vector<TLine> Lines;  // the whole file, every byte as read

  // The line of the first entry of key in a section called section (names compare without
  // regard to case), or nothing.
  std::optional<std::size_t> Find(const std::string& section, const std::string& key) const {
    bool inSection = false;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
      if (const auto name = SectionName(Lines[i].Body)) {
        inSection = SameName(*name, section);
      } else if (const auto found = KeyName(Lines[i].Body);
                 inSection && found && SameName(*found, key)) {
        return i;
      }
    }
    return std::nullopt;
  }

  // The line break new lines get: the file's first one, or "\n".
  std::string Ending() const {
    for (const TLine& line : Lines) {
      if (!line.Ending.empty()) return line.Ending;
    }
    return "\n";
  }

  // Adds "key = value" at the end of the first section called section (after its last line that
  // is not blank), or a new section at the end of the file.
  void Add(const std::string& section, const std::string& key, const std::string& value) {
    const std::string ending = Ending();
    std::optional<std::size_t> after;
    bool inSection = false;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
      if (const auto name = SectionName(Lines[i].Body)) {
        if (after) break;
        inSection = SameName(*name, section);
      }
      if (inSection && !Trimmed(Lines[i].Body).empty()) after = i;
    }
    std::vector<TLine> added;
    if (!after) {
      if (!Lines.empty()) added.push_back({"", ending});
      added.push_back({"[" + section + "]", ending});
      after = Lines.empty() ? 0 : Lines.size() - 1;
    }
    added.push_back({key + " = " + value, ending});
    if (!Lines.empty() && Lines[*after].Ending.empty()) Lines[*after].Ending = ending;
    const auto at =
        Lines.empty() ? Lines.end() : Lines.begin() + static_cast<std::ptrdiff_t>(*after + 1);
    Lines.insert(at, added.begin(), added.end());
  }
};

TIniFile::TIniFile(std::string path) : path_(std::move(path)), impl_(std::make_unique<TImpl>()) {
  std::string text;
  try {
    text = ReadFileIfExists(path_).value_or("");
  } catch (const std::exception&) {
    // An unreadable file reads as empty: every setting takes its default.
  }
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t newline = text.find('\n', at);
    const std::size_t end = newline == std::string::npos ? text.size() : newline;
    TLine line{text.substr(at, end - at), newline == std::string::npos ? "" : "\n"};
    if (!line.Ending.empty() && !line.Body.empty() && line.Body.back() == '\r') {
      line.Body.pop_back();
      line.Ending = "\r\n";
    }
    impl_->Lines.push_back(std::move(line));
    at = end + 1;
  }
}

TIniFile::~TIniFile() = default;

std::optional<std::string> TIniFile::ReadString(const std::string& section,
                                                const std::string& key) const {
  const auto line = impl_->Find(section, key);
  if (!line) return std::nullopt;
  const std::string& body = impl_->Lines[*line].Body;
  const auto [first, last] = ValueSpan(body);
  return body.substr(first, last - first);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  const auto text = ReadString(section, key);
  std::int32_t value = 0;
  return text && ParseInt(*text, value) ? value : def;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  const std::string text = std::to_string(value);
  const auto line = impl_->Find(section, key);
  if (!line) return impl_->Add(section, key, text);
  // Only the value changes; a value that already reads as this number stays as written.
  if (ReadInteger(section, key, value == 0 ? 1 : 0) == value) return;
  std::string& body = impl_->Lines[*line].Body;
  const auto [first, last] = ValueSpan(body);
  body.replace(first, last - first, text);
}

void TIniFile::Save() const {
  std::string data;
  for (const TLine& line : impl_->Lines) data += line.Body + line.Ending;
  WriteFileAtomically(path_, data);
}

}  // namespace vz
