// debug.txt: one line per milestone of start-up and of a full-screen restore, each line on disk
// before the next step begins, so a run that stops half-way shows how far it got.
#pragma once

#include <string>

namespace vz {

// Creates debug.txt afresh (in the user directory). Raises InOutError when it cannot.
void StartDebugLog();
// Appends one line (CR LF) and closes the file again. Raises InOutError on failure.
void DebugLog(const std::string& text);
// A problem the game plays on through: said on stderr and in debug.txt. A log that cannot be
// written then costs only its own line.
void ReportProblem(const std::string& text);
// Where the log is written.
std::string DebugLogPath();

}  // namespace vz
