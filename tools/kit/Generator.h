// The frame every content generator runs in: checks the number of arguments, runs the body and
// turns a thrown error into a message on stderr and a failing exit code for the build.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vz::content {

// `usage` names the program and its arguments ("gen_fonts GAME_DIR"); the body gets the
// arguments after the program name, exactly as many as the usage names.
int RunGenerator(int argc, char** argv, const std::string& usage,
                 const std::function<void(const std::vector<std::string>& args)>& body);

}  // namespace vz::content
