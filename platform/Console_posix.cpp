#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/Console.h"

namespace platform {

namespace {

std::atomic<void (*)()> interruptHandler{nullptr};

void OnSignal(int) {
  if (auto handler = interruptHandler.load()) handler();
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void UseUtf8Console() {}

void InstallInterruptHandler(void (*handler)()) {
  interruptHandler.store(handler);
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Restart interrupted reads and writes: the run goes on until it sees the flag.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace platform
