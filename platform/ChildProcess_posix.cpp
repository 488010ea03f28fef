#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ChildProcess.h"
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

}  // namespace

struct ChildProcess::State {
  std::string program;
  pid_t pid = -1;
  std::unique_ptr<OutputFile> input;
  Capture output;
  Capture errors;
  bool waited = false;
  ChildExit exit;

  ~State() {
    try {
      WaitForEnd();
    } catch (...) {
      // Nobody to tell: a caller that must know calls Wait().
    }
  }

  ChildExit WaitForEnd() {
    if (waited || pid < 0) return exit;
    if (input) {
      std::unique_ptr<OutputFile> closing = std::move(input);
      try {
        closing->Close();
      } catch (const FileError&) {
        // The child has gone; how it ended says why.
      }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) {
        throw FileError("cannot wait for " + program + " to end: " + Reason(errno));
      }
    }
    waited = true;
    exit.code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    exit.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    output.reader.Wait();
    errors.reader.Wait();
    return exit;
  }
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const PipeTuning& input, std::size_t keptBytes)
    : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.program = program;
  const std::string path = FindProgram(program);

  Descriptor inRead, inWrite, outRead, outWrite, errRead, errWrite;
  MakePipe(inRead, inWrite, program);
  MakePipe(outRead, outWrite, program);
  MakePipe(errRead, errWrite, program);

  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, inRead.Get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, outWrite.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, errWrite.Get(), STDERR_FILENO);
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
  pid_t pid = -1;
  if (const int error =
          posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
      error != 0) {
    throw FileError("cannot start " + program + ": " + Reason(error));
  }
  state.pid = pid;
  inRead.Reset();
  outWrite.Reset();
  errWrite.Reset();

  state.output.fd.Reset(outRead.Release());
  state.output.limit = keptBytes;
  state.output.Start();
  state.errors.fd.Reset(errRead.Release());
  state.errors.limit = keptBytes;
  state.errors.Start();
  state.input = std::make_unique<OutputFile>(inWrite.Release(), "the standard input of " + program,
                                             OutputFile::Pipe{}, input);
}

ChildProcess::~ChildProcess() = default;
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;

std::unique_ptr<OutputFile> ChildProcess::TakeInput() { return std::move(state_->input); }
ChildExit ChildProcess::Wait() { return state_->WaitForEnd(); }
const std::string& ChildProcess::Output() const { return state_->output.kept; }
const std::string& ChildProcess::Errors() const { return state_->errors.kept; }
const std::string& ChildProcess::Program() const { return state_->program; }

}  // namespace platform
