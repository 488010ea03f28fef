// A program that a test starts and may kill, as another process of a client would be.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tcsim_test {

class ChildProcess {
 public:
  // Starts `program` with `arguments`, the environment of this process and no handles of it.
  // Throws std::runtime_error when it cannot be started.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
  // Kills it if it still runs, and waits for it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Ends it at once, giving it no chance to clean up (SIGKILL; TerminateProcess).
  void Kill();
  // Waits for it to end; its exit code (-1 when killed).
  int Wait();

 private:
  std::intptr_t handle_ = -1;
  bool ended_ = false;
  int exitCode_ = -1;
};

// The file name of a program built beside the tests.
std::string ProgramInBinDir(const std::string& name);

}  // namespace tcsim_test
