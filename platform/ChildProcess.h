// Another program run beside ours, never through a shell: its standard input a pipe that we
// write through an OutputFile (and so through BufferedOutput), its standard output and error
// read on threads of their own so that it never waits on a full pipe.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace platform {

// How a child program ended.
struct ChildExit {
  int code = 0;    // its exit code (on Windows, its exit code as the system gives it)
  int signal = 0;  // POSIX: the signal that ended it, 0 when it exited
  bool Succeeded() const { return code == 0 && signal == 0; }
  // "exit status 3", "killed by signal 9".
  std::string Describe() const;
};

class ChildProcess {
 public:
  static constexpr std::size_t kKeptBytes = 64 * 1024;

  // Starts `program` with `arguments` (UTF-8, the program's name not among them). A name
  // without a folder is looked up on PATH (on Windows as the name plus ".exe"); the child's
  // standard output and error are kept up to their last `keptBytes` bytes each. Throws
  // FileError: "cannot start svnadmin: not found on PATH", or the system's reason. On POSIX
  // the child runs in a process group of its own, so that Ctrl+C reaches only us, and we
  // decide how its input ends; on Windows it does not take Ctrl+C either.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const PipeTuning& input = {}, std::size_t keptBytes = kKeptBytes);
  // Closes its input if we still hold it and waits for the child to end.
  ~ChildProcess();
  ChildProcess(ChildProcess&&) noexcept;
  ChildProcess& operator=(ChildProcess&&) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The child's standard input, once: hand it to BufferedOutput. It is named
  // "the standard input of PROGRAM" in messages; a write after the child has gone fails with
  // "cannot write to the standard input of svnadmin: the program reading it has gone away
  // (...)". Close it (BufferedOutput::Close) before Wait(), to learn whether all reached the child.
  std::unique_ptr<OutputFile> TakeInput();
  // Closes the input if it was not taken, waits for the child to end and its output to be
  // read, and says how it ended. Once; later calls give the same.
  ChildExit Wait();
  // The last bytes of its standard output and error, whole lines where they were cut; complete
  // once Wait() has returned.
  const std::string& Output() const;
  const std::string& Errors() const;
  const std::string& Program() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A short command run to its end with an empty input: `svnlook youngest REPO`.
struct CommandResult {
  ChildExit exit;
  // Its standard output and error, each up to its last MiB.
  std::string output;
  std::string errors;
};
// Throws FileError when it cannot be started, as ChildProcess does.
CommandResult RunCommand(const std::string& program, const std::vector<std::string>& arguments);

// Keeps the last `limit` bytes of what `kept` and `more` make together; where that cuts a line,
// from the start of the next one.
void KeepLast(std::string& kept, const char* more, std::size_t size, std::size_t limit);

// One argument of a Windows command line, quoted so that the C runtime's parser (and
// CommandLineToArgvW) gives it back as it was: spaces, tabs, quotes, backslashes before them,
// and the empty argument.
std::string QuoteWindowsArgument(const std::string& argument);

}  // namespace platform
