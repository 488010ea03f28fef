// Another program run beside ours, never through a shell, its standard input a pipe of ours.
// Either we write that input through an OutputFile (and so through BufferedOutput) and read its
// standard output and error on threads of their own, so that it never waits on a full pipe; or
// we talk to it in lines, its standard output a pipe that we read as we wait for an answer.
// And, in a program started to be talked to so, its end of those pipes (ParentPipes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
  // Started as above, but talked to in lines: its input written by Write(), its standard
  // output read by ReadLine(), its standard error ours. Nothing of it is kept.
  struct Lines {};
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments, Lines);
  // Closes its input if we still hold it and waits for the child to end; one talked to in
  // lines is given two seconds to end, then killed.
  ~ChildProcess();
  ChildProcess(ChildProcess&&) noexcept;
  ChildProcess& operator=(ChildProcess&&) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The child's standard input, once: hand it to BufferedOutput. It is named
  // "the standard input of PROGRAM" in messages; a write after the child has gone fails with
  // "cannot write to the standard input of svnadmin: the program reading it has gone away
  // (...)". Close it (BufferedOutput::Close) before Wait(), to learn whether all reached the child.
  // Throws std::logic_error when it was taken or closed already.
  OutputFile TakeInput();
  // Closes the input if it was not taken, waits for the child to end and its output to be
  // read, and says how it ended. Once; later calls give the same.
  ChildExit Wait();

  // Writes all of `data` to its input while we hold it; false when the child has gone (or the
  // input was taken or closed).
  bool Write(const std::string& data);
  // Lines: up to and without the next line end of its output; false at the end of its output
  // first (a line cut short by the end is none).
  bool ReadLine(std::string& line);
  // Closes its input if we still hold it: a child that reads it to the end then ends.
  void CloseInput();
  // Ends it at once, when it has not ended already, and waits for it.
  void Kill();
  // The last bytes of its standard output and error, whole lines where they were cut; complete
  // once Wait() has returned.
  const std::string& Output() const;
  const std::string& Errors() const;
  const std::string& Program() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// This program's standard input and output, when a parent started it to talk to it in lines
// (ChildProcess::Lines). Taking them points standard output at standard error, so that nothing
// else written there (by a library) can be taken for a line.
class ParentPipes {
 public:
  ParentPipes();  // throws FileError
  ~ParentPipes();
  // Move-only; a moved-from one holds nothing: it reads no line and writes nothing.
  ParentPipes(ParentPipes&& other) noexcept;
  ParentPipes& operator=(ParentPipes&& other) noexcept;
  ParentPipes(const ParentPipes&) = delete;
  ParentPipes& operator=(const ParentPipes&) = delete;

  // False when the parent has gone.
  bool Write(const std::string& data);
  // Up to and without the next line end; false at the end of the input first.
  bool ReadLine(std::string& line);

 private:
  void Release() noexcept;

  std::intptr_t input_ = -1;
  std::intptr_t output_ = -1;
  std::string buffered_;  // read past the last line taken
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

// Takes the next line (without its line end) out of `buffered`, calling `read(buffer, size)`
// for more while it holds none; false when `read` gives 0 first.
bool TakeLine(std::string& buffered, std::string& line,
              const std::function<std::size_t(char*, std::size_t)>& read);

// One argument of a Windows command line, quoted so that the C runtime's parser (and
// CommandLineToArgvW) gives it back as it was: spaces, tabs, quotes, backslashes before them,
// and the empty argument.
std::string QuoteWindowsArgument(const std::string& argument);

}  // namespace platform
