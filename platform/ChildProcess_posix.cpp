#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/ChildProcess.h"
#include "platform/ChildProcessCommon.h"
#include "platform/Worker.h"

extern char** environ;

namespace platform {
namespace {

std::string Reason(int error) { return std::system_category().message(error); }

class Descriptor {
 public:
  Descriptor() = default;
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// A pipe whose ends are not handed to any program we start but through dup2.
void MakePipe(Descriptor& read, Descriptor& write, const std::string& program) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    throw FileError("cannot start " + program + ": cannot make a pipe: " + Reason(errno));
  }
  read.Reset(ends[0]);
  write.Reset(ends[1]);
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program's path: a name with a folder as it is, any other looked up on PATH as the
// shell would (an empty entry is the current folder).
std::string FindProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder(folders.substr(start, end - start));
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    if (IsExecutableFile(candidate)) return candidate;
    if (end == folders.size()) break;
    start = end + 1;
  }
  throw FileError("cannot start " + program + ": not found on PATH");
}

// posix_spawn's file actions and attributes, released however the start ends.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// One of the child's output streams, read to its end on a thread of its own.
struct Capture {
  Descriptor fd;
  std::string kept;
  std::size_t limit = 0;
  Worker reader;  // last: its thread ends first

  void Start() {
    reader.Run([this] {
      char buffer[65536];
      for (;;) {
        const ssize_t got = read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        KeepLast(kept, buffer, static_cast<std::size_t>(got), limit);
      }
    });
  }
};

// Reads what is there, waiting for at least one byte; 0 at the end, and a failed read is the
// end of what the other side says.
std::size_t ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = read(fd, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t wrote = write(fd, data.data() + done, data.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

ChildExit ExitOf(int status) {
  ChildExit exit;
  exit.code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  exit.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return exit;
}

}  // namespace

struct ChildProcess::State : ChildCommon {
  pid_t pid = -1;
  Descriptor answers;             // lines: the child's standard output
  std::string buffered;           // lines: read past the last line taken
  std::optional<Capture> output;  // kept: its standard output and error
  std::optional<Capture> errors;
  bool waited = false;
  ChildExit exit;

  ~State() {
    try {
      if (lines && !WaitFor(2000)) Kill();
      WaitForEnd();
    } catch (...) {
      // Nobody to tell: a caller that must know calls Wait().
    }
  }

  void Start(const std::vector<std::string>& arguments, const PipeTuning& tuning,
             std::size_t keptBytes);

  // Once it has ended, what it wrote is read to the end too.
  void Ended(int status) {
    waited = true;
    exit = ExitOf(status);
    if (output) output->reader.Wait();
    if (errors) errors->reader.Wait();
  }

  // True once the child has ended, waiting up to `milliseconds` for it.
  bool WaitFor(int milliseconds) {
    CloseInput();
    for (int slept = 0; !waited && pid >= 0; slept += 5) {
      int status = 0;
      const pid_t got = waitpid(pid, &status, WNOHANG);
      if (got == pid) {
        Ended(status);
        break;
      }
      if (got < 0 && errno != EINTR) return false;
      if (slept >= milliseconds) return false;
      const timespec pause{0, 5 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
    return true;
  }

  void Kill() {
    if (waited || pid < 0) return;
    kill(pid, SIGKILL);
    WaitForEnd();
  }

  ChildExit WaitForEnd() {
    if (waited || pid < 0) return exit;
    CloseInput();
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) {
        throw FileError("cannot wait for " + program + " to end: " + Reason(errno));
      }
    }
    Ended(status);
    return exit;
  }
};

void ChildProcess::State::Start(const std::vector<std::string>& arguments, const PipeTuning& tuning,
                                std::size_t keptBytes) {
  const std::string path = FindProgram(program);

  Descriptor inRead, inWrite, outRead, outWrite, errRead, errWrite;
  MakePipe(inRead, inWrite, program);
  MakePipe(outRead, outWrite, program);
  if (!lines) MakePipe(errRead, errWrite, program);

  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, inRead.Get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, outWrite.Get(), STDOUT_FILENO);
  // Talked to in lines, what it says beside its answers goes where ours does.
  if (!lines) posix_spawn_file_actions_adddup2(&setup.actions, errWrite.Get(), STDERR_FILENO);
  // We ignore SIGPIPE, and the child would inherit that; it gets the usual signals and mask.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t started = -1;
  if (const int error = posix_spawn(&started, path.c_str(), &setup.actions, &setup.attributes,
                                    argv.data(), environ);
      error != 0) {
    throw FileError("cannot start " + program + ": " + Reason(error));
  }
  pid = started;
  inRead.Reset();
  outWrite.Reset();
  errWrite.Reset();

  if (lines) {
    answers.Reset(outRead.Release());
  } else {
    output.emplace();
    output->fd.Reset(outRead.Release());
    output->limit = keptBytes;
    output->Start();
    errors.emplace();
    errors->fd.Reset(errRead.Release());
    errors->limit = keptBytes;
    errors->Start();
  }
  input.emplace(inWrite.Release(), "the standard input of " + program, OutputFile::Pipe{}, tuning);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const PipeTuning& input, std::size_t keptBytes)
    : state_(std::make_unique<State>()) {
  state_->program = program;
  state_->Start(arguments, input, keptBytes);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           Lines)
    : state_(std::make_unique<State>()) {
  state_->program = program;
  state_->lines = true;
  // Lines are few and short, each awaited: written as they come, in a pipe as it is.
  state_->Start(arguments, PipeTuning{false, 0}, 0);
}

ChildProcess::~ChildProcess() = default;
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;

OutputFile ChildProcess::TakeInput() { return state_->TakeInput(); }
ChildExit ChildProcess::Wait() { return state_->WaitForEnd(); }

bool ChildProcess::Write(const std::string& data) { return state_->Write(data); }

bool ChildProcess::ReadLine(std::string& line) {
  const int fd = state_->answers.Get();
  if (fd < 0) return false;
  return TakeLine(state_->buffered, line,
                  [fd](char* buffer, std::size_t size) { return ReadSome(fd, buffer, size); });
}

void ChildProcess::CloseInput() { state_->CloseInput(); }
void ChildProcess::Kill() { state_->Kill(); }

const std::string& ChildProcess::Output() const {
  static const std::string none;
  return state_->output ? state_->output->kept : none;
}
const std::string& ChildProcess::Errors() const {
  static const std::string none;
  return state_->errors ? state_->errors->kept : none;
}
const std::string& ChildProcess::Program() const { return state_->program; }

ParentPipes::ParentPipes() {
  const int input = dup(STDIN_FILENO);
  const int output = dup(STDOUT_FILENO);
  if (input < 0 || output < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    const int error = errno;
    if (input >= 0) close(input);
    if (output >= 0) close(output);
    throw FileError("cannot take the standard input and output for messages: " + Reason(error));
  }
  fcntl(input, F_SETFD, FD_CLOEXEC);
  fcntl(output, F_SETFD, FD_CLOEXEC);
  input_ = input;
  output_ = output;
}

void ParentPipes::Release() noexcept {
  if (input_ >= 0) close(static_cast<int>(std::exchange(input_, -1)));
  if (output_ >= 0) close(static_cast<int>(std::exchange(output_, -1)));
}

bool ParentPipes::Write(const std::string& data) {
  return output_ >= 0 && WriteAll(static_cast<int>(output_), data);
}

bool ParentPipes::ReadLine(std::string& line) {
  if (input_ < 0) return false;
  const int fd = static_cast<int>(input_);
  return TakeLine(buffered_, line,
                  [fd](char* buffer, std::size_t size) { return ReadSome(fd, buffer, size); });
}

}  // namespace platform
