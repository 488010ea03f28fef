/*
 * Starts a program with posix_spawn and keeps its process ID until waitpid has collected the exit
 * status. From then on the ID is not used again, since the system may give it to another process.
 */
#include "tests/tcsim/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/support/TestSupport.h"

extern char** environ;

namespace tcsim_test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> all{program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  // These pointers lead into the strings of `all`, which must stay alive and unchanged until
  // posix_spawn returns. The null pointer ends the array.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
  handle_ = pid;
}

ChildProcess::~ChildProcess() {
  if (!ended_) {
    Kill();
    Wait();
  }
}

void ChildProcess::Kill() {
  if (!ended_) kill(static_cast<pid_t>(handle_), SIGKILL);
}

int ChildProcess::Wait() {
  if (ended_) return exitCode_;
  int status = 0;
  // A signal handler may interrupt the wait with EINTR while the child still runs.
  while (waitpid(static_cast<pid_t>(handle_), &status, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exitCode_;
}

std::string ProgramInBinDir(const std::string& name) {
  return testing_support::Join(testing_support::BinDir(), name);
}

}  // namespace tcsim_test
