#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/Console.h"

namespace platform {

namespace {

std::atomic<void (*)()> interruptHandler{nullptr};
// Set once, first thing in the program, and only read after.
bool closedAtStart[3] = {false, false, false};

void OnSignal(int) {
  if (auto handler = interruptHandler.load()) handler();
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void UseUtf8Console() {}

void PrepareStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closedAtStart[fd] = true;
    // The lowest free number is taken, and the ones below `fd` are open by now.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  signal(SIGPIPE, SIG_IGN);
}

bool StandardStreamWasClosed(int stream) {
  return stream >= 0 && stream <= 2 && closedAtStart[stream];
}

void InstallInterruptHandler(void (*handler)()) {
  interruptHandler.store(handler);
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Restart interrupted reads and writes: the run goes on until it sees the flag.
  action.sa_flags = SA_RESTART;
  for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
}

}  // namespace platform
