#include "app/cli/ConsoleView.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

std::atomic<bool> ConsoleView::interruptRequested{false};

namespace {

constexpr int kBarWidth = 40;

// `position` of `maximum` in steps of 1/`steps`.
int Scaled(std::int32_t position, std::int32_t maximum, int steps) {
  return maximum > 0 ? static_cast<int>(std::int64_t{position} * steps / maximum) : 0;
}

}  // namespace

void ConsoleView::AppendLogLine(const std::string& line) {
  if (logStopped_) return;
  const bool redraw = progressShown_;
  EraseProgress();
  bool written = std::fwrite(line.data(), 1, line.size(), logFile_) == line.size() &&
                 std::fputc('\n', logFile_) != EOF;
  // Beside the bar each line must be out before the bar is drawn again. Elsewhere the lines
  // go out in blocks (ProcessMessages sends what waits), so that a debug log of millions of
  // lines does not cost a system call each.
  if (written && drawProgress_) written = std::fflush(logFile_) == 0;
  if (!written) StopLog(errno);
  if (redraw) DrawProgress();
}

void ConsoleView::FlushLog() {
  if (!logStopped_ && std::fflush(logFile_) != 0) StopLog(errno);
}

void ConsoleView::StopLog(int error) {
  // A reader that went away (`varnel-cli ... | head`) must not cost the conversion: it goes
  // on without its log, and the dump is finished and its folder cleaned up as usual.
  logStopped_ = true;
  EraseProgress();
  std::fputs(("varnel-cli: cannot write the log to " +
              std::string(logFile_ == stdout ? "standard output" : "standard error") + " (" +
              std::generic_category().message(error) + "); the conversion goes on without it\n")
                 .c_str(),
             stderr);
}

void ConsoleView::SetProgressMaximum(std::int32_t maximum) {
  maximum_ = maximum;
  clock_.Start(maximum);
  progressText_.clear();
  DrawProgress();
}

void ConsoleView::SetProgressPosition(std::int32_t position) {
  // Drawn at most a few times a second: drawing it for every revision would cost more than
  // the revision, and nobody reads faster.
  position_ = position;
  // Nothing shows it: the text is not worth making.
  if (!drawProgress_) return;
  const auto now = std::chrono::steady_clock::now();
  if (progressShown_ && now - lastDraw_ < std::chrono::milliseconds(250)) return;
  lastDraw_ = now;
  progressText_ = clock_.Text(position, now);
  DrawProgress();
}

void ConsoleView::ProcessMessages() {
  // Someone following the log of a long run sees it advance a few times a second.
  const auto now = std::chrono::steady_clock::now();
  if (now - lastFlush_ >= std::chrono::milliseconds(200)) {
    FlushLog();
    lastFlush_ = now;
  }
  if (!interruptRequested.load() || abortSent_ || controller_ == nullptr ||
      !controller_->Running()) {
    return;
  }
  abortSent_ = true;
  EraseProgress();
  FlushLog();
  std::fputs("varnel-cli: abort requested; the dump ends after the last complete revision\n",
             stderr);
  // What the window's button does during a run.
  controller_->ActionStartConversionExecute();
}

void ConsoleView::DrawProgress() {
  if (!drawProgress_) return;
  const int filled = Scaled(position_, maximum_, kBarWidth);
  const int percent = Scaled(position_, maximum_, 100);
  std::string bar = "[";
  for (int i = 0; i < kBarWidth; ++i) bar += i < filled ? '#' : '.';
  bar += "] " + std::to_string(percent) + "%";
  if (!progressText_.empty()) bar += "  " + progressText_;
  // A shorter line than the last one drawn leaves no rest of it behind.
  const std::size_t width = bar.size();
  if (width < drawnWidth_) bar.append(drawnWidth_ - width, ' ');
  drawnWidth_ = width;
  std::fputs(("\r" + bar).c_str(), stderr);
  std::fflush(stderr);
  progressShown_ = true;
}

void ConsoleView::EraseProgress() {
  if (!progressShown_) return;
  std::string blank(drawnWidth_ + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  std::fputs(blank.c_str(), stderr);
  std::fflush(stderr);
  progressShown_ = false;
  drawnWidth_ = 0;
}

void ConsoleView::EndProgress() { EraseProgress(); }
