#include "app/cli/ConsoleView.h"

#include <cstdio>

std::atomic<bool> ConsoleView::interruptRequested{false};

namespace {

constexpr int kBarWidth = 40;

bool IsOutcomeLine(const std::string& line) {
  return line == "Conversion finished successfully" || line == "Writing SVN dump failed" ||
         line == "Loading TC data failed";
}

}  // namespace

void ConsoleView::AppendLogLine(const std::string& line) {
  if (IsOutcomeLine(line)) outcome_ = line;
  const bool redraw = progressShown_;
  EraseProgress();
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (redraw) DrawProgress();
}

void ConsoleView::SetProgressMaximum(std::int32_t maximum) {
  maximum_ = maximum;
  DrawProgress();
}

void ConsoleView::SetProgressPosition(std::int32_t position) {
  position_ = position;
  DrawProgress();
}

void ConsoleView::ProcessMessages() {
  if (!interruptRequested.load() || abortSent_ || controller_ == nullptr ||
      !controller_->Running()) {
    return;
  }
  abortSent_ = true;
  EraseProgress();
  std::fputs("varnel-cli: abort requested; the dump ends after the last complete revision\n",
             stderr);
  // What the window's button does during a run.
  controller_->ActionStartConversionExecute();
}

void ConsoleView::DrawProgress() {
  if (!drawProgress_) return;
  const int filled = maximum_ > 0 ? static_cast<int>(static_cast<std::int64_t>(position_) *
                                                     kBarWidth / maximum_)
                                  : 0;
  const int percent =
      maximum_ > 0 ? static_cast<int>(static_cast<std::int64_t>(position_) * 100 / maximum_) : 0;
  std::string bar = "\r[";
  for (int i = 0; i < kBarWidth; ++i) bar += i < filled ? '#' : '.';
  bar += "] " + std::to_string(percent) + "%";
  std::fputs(bar.c_str(), stderr);
  std::fflush(stderr);
  progressShown_ = true;
}

void ConsoleView::EraseProgress() {
  if (!progressShown_) return;
  std::fputs(("\r" + std::string(kBarWidth + 8, ' ') + "\r").c_str(), stderr);
  std::fflush(stderr);
  progressShown_ = false;
}

void ConsoleView::EndProgress() { EraseProgress(); }
