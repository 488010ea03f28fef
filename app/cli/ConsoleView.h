// The controller's view on a console: log lines on standard output, a progress bar on
// standard error, Ctrl+C (and the other requests to stop from outside) as the abort button.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include <cstdio>

#include "app/ProgressText.h"
#include "app/VarnelController.h"

class ConsoleView : public VarnelView {
 public:
  explicit ConsoleView(bool drawProgress) : drawProgress_(drawProgress) {}
  ~ConsoleView() override { EndProgress(); }

  // Who gets the abort request when Ctrl+C has been pressed or the program told to stop.
  void SetController(VarnelController* controller) { controller_ = controller; }
  // Set from the interrupt handler; seen at the next message pump.
  static std::atomic<bool> interruptRequested;

  // Log lines to standard error, when standard output carries a result of its own.
  void LogToStandardError() { logFile_ = stderr; }
  // Removes the progress bar from the terminal line.
  void EndProgress();

  void AppendLogLine(const std::string& line) override;
  void ClearLog() override {}  // what is printed stays printed
  bool KeepsClearedLines() const override { return true; }
  void SetProgressMaximum(std::int32_t maximum) override;
  void SetProgressPosition(std::int32_t position) override;
  void ProcessMessages() override;
  void SetStartButton(const std::string&, bool) override {}
  void SetRunControlsEnabled(bool) override {}
  std::string OutputFileName() const override { return outputFileName_; }
  void SetOutputFileName(const std::string& name) override { outputFileName_ = name; }
  void SetTempDirText(const std::string&) override {}
  void RootsChanged() override {}

 private:
  void DrawProgress();
  void EraseProgress();
  // Sends the waiting log lines; a failure stops the log.
  void FlushLog();
  void StopLog(int error);

  bool drawProgress_;
  bool progressShown_ = false;
  bool abortSent_ = false;
  bool logStopped_ = false;  // standard output failed: no more log lines are written
  std::int32_t maximum_ = 0;
  std::int32_t position_ = 0;
  std::chrono::steady_clock::time_point lastFlush_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastDraw_{};
  TProgressClock clock_;
  std::string progressText_;
  std::size_t drawnWidth_ = 0;
  std::FILE* logFile_ = stdout;
  std::string outputFileName_;
  VarnelController* controller_ = nullptr;
};
