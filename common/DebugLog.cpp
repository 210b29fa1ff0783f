/*
 * Opens, writes and closes debug.txt within each call, so no handle stays open between lines.
 * ReportProblem prints first, so its text is out even when the log fails.
 */
#include "common/DebugLog.h"

#include <cstdio>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Terminal.h"

namespace vz {

std::string DebugLogPath() { return UserFile("debug.txt"); }

namespace {

void WriteLog(const char* mode, const std::string& text) {
  const std::string path = DebugLogPath();
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (f == nullptr) throw InOutError(path + ": cannot open the debug log");
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
  // A full disk may show only at the flush or the close, so both count. fclose stands first in the
  // test so that it runs after a failed write too.
  if (std::fclose(f) != 0 || !ok) throw InOutError(path + ": cannot write the debug log");
}

}  // namespace

void StartDebugLog() { WriteLog("wb", ""); }

void DebugLog(const std::string& text) { WriteLog("ab", text + "\r\n"); }

void ReportProblem(const std::string& text) {
  PrintMessage(text);
  try {
    DebugLog(text);
  } catch (const InOutError&) {
    // Said on stderr already.
  }
}

}  // namespace vz
