/*
 * Walks a text held whole in memory with one position, pos_, which only moves forward. Line,
 * character and number reads share it, so each resumes where the last one stopped. Line ends are
 * passed only in ConsumeLineEnd, which keeps line_ in step for the messages of Fail. Number reads
 * take a token from NextToken and hand it to ParseInt or ParseReal, which report a malformed token
 * by their result instead of throwing.
 */
#include "platform/TextFile.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <version>

#include "platform/Errors.h"
#include "platform/Files.h"

namespace vz {

namespace {

// A decimal number in [first, last) as std::from_chars reads one in the general format. Where the
// standard library lacks the floating-point from_chars (older libc++, as emscripten's), the same
// grammar is checked here (digits, a point, an exponent; no infinities or NaNs) and strtof, which
// rounds correctly too, converts it.
bool ReadFloat(const char* first, const char* last, float& value) {
#if defined(__cpp_lib_to_chars)
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  return ec == std::errc() && ptr == last;
#else
  const char* p = first;
  auto digits = [&p, last] {
    const char* start = p;
    while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p;
    return p - start;
  };
  if (p != last && *p == '-') ++p;
  auto mantissa = digits();
  if (p != last && *p == '.') {
    ++p;
    mantissa += digits();
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-"
  // fail.
  if (mantissa == 0) return false;
  if (p != last && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != last && (*p == '+' || *p == '-')) ++p;
    if (digits() == 0) return false;
  }
  if (p != last) return false;
  const std::string text(first, last);
  // strtof never clears errno, so an old ERANGE would reject a good number.
  errno = 0;
  value = std::strtof(text.c_str(), nullptr);
  return errno != ERANGE;
#endif
}

std::string ReadWholeFile(const std::string& fileName) {
  auto text = ReadFileIfExists(fileName);
  if (!text) throw InOutError(fileName + ": cannot open the file");
  return std::move(*text);
}

}  // namespace

// fileName_ is declared before text_, so it is already set when the file is read through it.
TTextReader::TTextReader(std::string fileName)
    : fileName_(std::move(fileName)), text_(ReadWholeFile(fileName_)) {}

TTextReader::TTextReader(std::string fileName, std::string text)
    : fileName_(std::move(fileName)), text_(std::move(text)) {}

bool TTextReader::Eoln() const { return Eof() || text_[pos_] == '\n' || text_[pos_] == '\r'; }

// CR LF, a lone CR and a lone LF each count as one line; at the end of the text line_ stays put.
void TTextReader::ConsumeLineEnd() {
  if (Eof()) return;
  if (text_[pos_] == '\r') {
    ++pos_;
    if (!Eof() && text_[pos_] == '\n') ++pos_;
  } else if (text_[pos_] == '\n') {
    ++pos_;
  }
  ++line_;
}

std::string TTextReader::ReadLine() {
  const std::size_t start = pos_;
  while (!Eoln()) ++pos_;
  std::string line = text_.substr(start, pos_ - start);
  ConsumeLineEnd();
  return line;
}

void TTextReader::SkipLine() {
  while (!Eoln()) ++pos_;
  ConsumeLineEnd();
}

char TTextReader::ReadChar() {
  if (Eoln()) return '\n';
  return text_[pos_++];
}

std::string TTextReader::NextToken() {
  while (!Eof() && static_cast<unsigned char>(text_[pos_]) <= 32) {
    if (Eoln()) {
      ConsumeLineEnd();
    } else {
      ++pos_;
    }
  }
  // A longer run is split: of 40 characters the first 32 are this token and the other 8 start the
  // next. The line end after a token stays unread, so Fail still names the token's own line.
  const std::size_t start = pos_;
  while (!Eof() && pos_ - start < 32 && static_cast<unsigned char>(text_[pos_]) > 32) ++pos_;
  return text_.substr(start, pos_ - start);
}

std::int32_t TTextReader::ReadInt() {
  const std::string token = NextToken();
  if (token.empty()) return 0;
  std::int32_t value = 0;
  if (!ParseInt(token, value)) Fail("'" + token + "' is not a valid integer");
  return value;
}

float TTextReader::ReadReal() {
  const std::string token = NextToken();
  if (token.empty()) return 0;
  float value = 0;
  if (!ParseReal(token, value)) Fail("'" + token + "' is not a valid number");
  return value;
}

void TTextReader::Fail(const std::string& what) const {
  throw InOutError(fileName_ + ", line " + std::to_string(line_) + ": " + what);
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // For " ab " first is 1 and the last non-blank is 2, giving length 2.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool ParseInt(const std::string& token, std::int32_t& value) {
  const char* first = token.data();
  const char* last = token.data() + token.size();
  if (first != last && *first == '+') ++first;
  // from_chars takes no plus sign, so one is skipped above; a minus after it, as in "+-5", is
  // refused here because first has moved.
  if (first != last && *first == '-' && first != token.data()) return false;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && ptr == last && first != last;
}

bool ParseReal(const std::string& token, float& value) {
  const char* first = token.data();
  const char* last = token.data() + token.size();
  if (first != last && *first == '+') ++first;
  if (first != last && *first == '-' && first != token.data()) return false;
  return first != last && ReadFloat(first, last, value);
}

}  // namespace vz
