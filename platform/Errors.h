// The three kinds of error the game raises. They travel to the caller that can do something
// about them: start-up shows a loading error to the player, the rules never see one.
#pragma once

#include <stdexcept>
#include <string>

namespace vz {

// An index outside its declared range (glass rows 1..20, kinds 1..7, ...).
class RangeError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// An integer result that does not fit its type (the score, for one).
class OverflowError : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

// A file that cannot be opened, read or written, or a malformed number in a text file. The
// message names the file and, where there is one, the line.
class InOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bad input in a message: cut after max characters, so that a huge line or value never floods
// the message; Quoted puts it in single quotes.
// Both are built by appending: GCC 12 at -O3 takes "'" + text for an overlapping copy.
inline std::string Clipped(const std::string& text, std::size_t max) {
  if (text.size() <= max) return text;
  std::string clipped(text, 0, max);
  clipped.append("...");
  return clipped;
}
inline std::string Quoted(const std::string& text) {
  std::string quoted(1, '\'');
  quoted.append(Clipped(text, 40));
  quoted.push_back('\'');
  return quoted;
}

}  // namespace vz
