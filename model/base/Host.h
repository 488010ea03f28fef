// What the conversion needs of the user interface: the log pane, the progress bar and the
// message pump. The window and the command line implement it through their views; the
// tests record it.
#pragma once

#include <cstdint>
#include <string>

class Host {
 public:
  virtual ~Host() = default;

  // Appends one line (UTF-8) at the end of the log pane.
  virtual void AppendLogLine(const std::string& line) = 0;
  virtual void ClearLog() = 0;
  // True for a log that clearing cannot take back (a console): what it showed before the run
  // need not be said again.
  virtual bool KeepsClearedLines() const { return false; }

  // The progress bar runs from 0 to `maximum`; a maximum below 0 is never asked for.
  virtual void SetProgressMaximum(std::int32_t maximum) = 0;
  virtual void SetProgressPosition(std::int32_t position) = 0;

  // Lets the user interface handle its pending messages; an abort request arrives here.
  virtual void ProcessMessages() = 0;
};

// A host that shows nothing: what a conversion context holds until a view is given.
class NullHost final : public Host {
 public:
  static NullHost& Instance();
  void AppendLogLine(const std::string&) override {}
  void ClearLog() override {}
  void SetProgressMaximum(std::int32_t) override {}
  void SetProgressPosition(std::int32_t) override {}
  void ProcessMessages() override {}
};
