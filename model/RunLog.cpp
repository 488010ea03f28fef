#include "model/RunLog.h"

#include "tcclient/TCIntf.h"

void LogLine(const TCallbackData& data, int level, const std::string& text) {
  if (LogShows(data, level)) data.host->AppendLogLine(text);
}

bool CheckTCResult(const TCallbackData& data, const std::string& context, std::int32_t code) {
  if (code == 0) return false;
  std::string errorText;
  TCVcsErrorString(code, errorText);
  // The context brings its own trailing blank; an empty error text leaves the line ending
  // in the blank after the code.
  LogLine(data, 0, "Failed: " + context + std::to_string(code) + " " + errorText);
  return true;
}
