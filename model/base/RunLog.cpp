#include "model/base/RunLog.h"

#include "tcclient/TCIntf.h"

void LogLine(const TRunContext& data, int level, const std::string& text) {
  if (LogShows(data, level)) data.host->AppendLogLine(text);
}

void LogClientFailure(const TRunContext& data, const std::string& before, std::int32_t code) {
  std::string errorText;
  TCVcsErrorString(code, errorText);
  LogClientFailureText(data, before, code, errorText);
}

void LogClientFailureText(const TRunContext& data, const std::string& before, std::int32_t code,
                          const std::string& errorText) {
  // An empty error text leaves the line ending in the blank after the code.
  LogLine(data, 0, before + std::to_string(code) + " " + errorText);
}

bool CheckTCResult(const TRunContext& data, const std::string& context, std::int32_t code) {
  if (code == 0) return false;
  // The context brings its own trailing blank.
  LogClientFailure(data, "Failed: " + context, code);
  return true;
}
