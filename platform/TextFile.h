// Reading the game's plain-text data files (model files, the figure shapes): whole lines, single
// characters, and numbers with the blanks before them skipped. Numbers always use the full stop
// as decimal point, whatever the locale. Errors raise InOutError naming the file and line.
#pragma once

#include <cstdint>
#include <string>

namespace vz {

class TTextReader {
 public:
  // Reads the whole file; InOutError when it cannot be opened or read.
  explicit TTextReader(std::string fileName);
  // Reads from text already in memory; fileName names it in errors.
  TTextReader(std::string fileName, std::string text);

  const std::string& FileName() const { return fileName_; }
  // The 1-based line the next read starts on.
  int Line() const { return line_; }
  bool Eof() const { return pos_ >= text_.size(); }
  // True at the end of a line (or of the file).
  bool Eoln() const;

  // The rest of the current line, without its line end; moves to the next line. "" at the end.
  std::string ReadLine();
  // Skips the rest of the current line and its line end.
  void SkipLine();
  // One character of the current line; '\n' at a line end (which is not consumed) or at the end
  // of the file.
  char ReadChar();

  // Skip every character of code 32 or less (line ends included), then read the run of up to
  // 32 characters above 32 as a number. At the end of the file the number reads as 0.
  std::int32_t ReadInt();
  float ReadReal();

  // Raises InOutError "<file>, line <n>: <what>".
  [[noreturn]] void Fail(const std::string& what) const;

 private:
  std::string NextToken();
  void ConsumeLineEnd();

  std::string fileName_;
  std::string text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// Parses a whole token as a decimal integer / a real with a full stop; false when malformed.
bool ParseInt(const std::string& token, std::int32_t& value);
bool ParseReal(const std::string& token, float& value);
// The text without the blanks and tabs around it.
std::string Trimmed(const std::string& text);

}  // namespace vz
