// What the conversion needs of its surroundings: the log pane, the progress bar, the
// roots' display texts and the message pump. The window, the command-line front end and
// the tests implement it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Host {
 public:
  virtual ~Host() = default;

  // Appends one line (UTF-8) at the end of the log pane.
  virtual void AppendLogLine(const std::string& line) = 0;
  virtual void ClearLog() = 0;

  // The progress bar runs from 0 to `maximum`; a maximum below 0 is never asked for.
  virtual void SetProgressMaximum(std::int32_t maximum) = 0;
  virtual void SetProgressPosition(std::int32_t position) = 0;

  // The display text of the root at `index` of the list of roots.
  virtual std::string RootDisplayText(std::size_t index) const = 0;

  // Lets the user interface handle its pending messages; an abort request arrives here.
  virtual void ProcessMessages() = 0;
};
