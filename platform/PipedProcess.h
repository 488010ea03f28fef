// A program started with an argument vector (no shell), whose standard input and output are
// pipes to this process; and, in such a program, those pipes taken for its messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A child that could not be started, or a pipe that failed: what, and the system's reason.
class ProcessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PipedProcess {
 public:
  // Starts `arguments[0]` (a full path) with the rest as its arguments. Its standard error is
  // ours. It gets no console signals of ours (Ctrl+C): we end it, by closing its input.
  // Throws ProcessError.
  explicit PipedProcess(const std::vector<std::string>& arguments);
  // Closes its input, waits a little for it to end, then kills it.
  ~PipedProcess();
  PipedProcess(const PipedProcess&) = delete;
  PipedProcess& operator=(const PipedProcess&) = delete;

  // Writes all of `data` to its input; false when it has gone (the pipe is closed).
  bool Write(const std::string& data);
  // Reads what is there, waiting for at least one byte; 0 at the end of its output.
  std::size_t Read(char* buffer, std::size_t size);
  // Reads up to and without the next line end; false at the end of its output first.
  bool ReadLine(std::string& line);
  // Closes its input: a child that reads it to the end then ends.
  void CloseInput();
  // Ends it at once (when it has not ended already) and waits for it.
  void Kill();
  // Waits up to `milliseconds` for it to end; true when it has.
  bool WaitFor(int milliseconds);
  std::intptr_t Id() const { return id_; }

 private:
  std::intptr_t id_ = 0;  // the process ID on POSIX, the process handle on Windows
  std::intptr_t input_ = -1;
  std::intptr_t output_ = -1;
  bool ended_ = false;
  std::string buffered_;  // read past the last line taken
};

// This program's standard input and output, when a parent started it to talk through them.
// Taking them points standard output at standard error, so that nothing else written there
// (by a library) can be taken for a message.
class ParentPipes {
 public:
  ParentPipes();  // throws ProcessError
  ParentPipes(const ParentPipes&) = delete;
  ParentPipes& operator=(const ParentPipes&) = delete;

  // False when the parent has gone.
  bool Write(const std::string& data);
  // Up to and without the next line end; false at the end of the input first.
  bool ReadLine(std::string& line);

 private:
  std::size_t Read(char* buffer, std::size_t size);  // 0 at the end

  std::intptr_t input_ = -1;
  std::intptr_t output_ = -1;
  std::string buffered_;
};

}  // namespace platform
