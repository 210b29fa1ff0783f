// Messages on the terminal. Every line the program writes to stderr begins with its command's
// name, "vexel-zuriz: ", as command-line programs' messages do, whichever layer writes it; the
// window's caption and its message boxes keep the game's own title.
#pragma once

#include <string>

namespace vz {

inline constexpr const char* kCommandName = "vexel-zuriz";

// Writes "vexel-zuriz: TEXT" and a line break to stderr.
void PrintMessage(const std::string& text);

}  // namespace vz
