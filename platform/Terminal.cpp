/*
 * The fixed format keeps percent signs in the text literal.
 */
#include "platform/Terminal.h"

#include <cstdio>

namespace vz {

void PrintMessage(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", kCommandName, text.c_str());
}

}  // namespace vz
