#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/PipedProcess.h"

extern char** environ;

namespace platform {

namespace {

std::string SystemText(int code) { return std::system_category().message(code); }

void CloseIf(std::intptr_t& fd) {
  if (fd >= 0) close(static_cast<int>(fd));
  fd = -1;
}

bool WriteAll(std::intptr_t fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t wrote = write(static_cast<int>(fd), data.data() + done, data.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

std::size_t ReadSome(std::intptr_t fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = read(static_cast<int>(fd), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;  // a broken pipe is the end of what it says
  }
}

}  // namespace

PipedProcess::PipedProcess(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw ProcessError("cannot start a program: none was named");
  // A child that goes away makes our writes to it fail, not end this program.
  signal(SIGPIPE, SIG_IGN);
  int toChild[2];
  int fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) {
    throw ProcessError("cannot make a pipe for " + arguments[0] + ": " + SystemText(errno));
  }
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    const int code = errno;
    close(toChild[0]);
    close(toChild[1]);
    throw ProcessError("cannot make a pipe for " + arguments[0] + ": " + SystemText(code));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A process group of its own: the terminal's Ctrl+C reaches us alone, and we end it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int code =
      posix_spawn(&pid, arguments[0].c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(toChild[0]);
  close(fromChild[1]);
  if (code != 0) {
    close(toChild[1]);
    close(fromChild[0]);
    throw ProcessError("cannot start " + arguments[0] + ": " + SystemText(code));
  }
  id_ = pid;
  input_ = toChild[1];
  output_ = fromChild[0];
}

PipedProcess::~PipedProcess() {
  CloseInput();
  if (!WaitFor(2000)) Kill();
  CloseIf(output_);
}

bool PipedProcess::Write(const std::string& data) { return input_ >= 0 && WriteAll(input_, data); }

std::size_t PipedProcess::Read(char* buffer, std::size_t size) {
  return output_ < 0 ? 0 : ReadSome(output_, buffer, size);
}

void PipedProcess::CloseInput() { CloseIf(input_); }

void PipedProcess::Kill() {
  if (ended_) return;
  kill(static_cast<pid_t>(id_), SIGKILL);
  int status = 0;
  while (waitpid(static_cast<pid_t>(id_), &status, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
}

bool PipedProcess::WaitFor(int milliseconds) {
  for (int waited = 0; !ended_; waited += 5) {
    int status = 0;
    const pid_t got = waitpid(static_cast<pid_t>(id_), &status, WNOHANG);
    if (got == static_cast<pid_t>(id_) || (got < 0 && errno == ECHILD)) {
      ended_ = true;
      break;
    }
    if (waited >= milliseconds) return false;
    const timespec pause{0, 5 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return true;
}

ParentPipes::ParentPipes() {
  const int input = dup(0);
  const int output = dup(1);
  if (input < 0 || output < 0 || dup2(2, 1) < 0) {
    throw ProcessError("cannot take the standard input and output for messages: " +
                       SystemText(errno));
  }
  fcntl(input, F_SETFD, FD_CLOEXEC);
  fcntl(output, F_SETFD, FD_CLOEXEC);
  input_ = input;
  output_ = output;
}

bool ParentPipes::Write(const std::string& data) { return WriteAll(output_, data); }

std::size_t ParentPipes::Read(char* buffer, std::size_t size) {
  return ReadSome(input_, buffer, size);
}

}  // namespace platform
