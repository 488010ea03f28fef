/*
 * Starts a program with CreateProcessW and keeps its process handle for killing, waiting and
 * reading the exit code. The handle stays open after the child has ended, and the destructor
 * closes it last.
 */
#include "tests/tcsim/ChildProcess.h"

#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "tests/support/TestSupport.h"

namespace tcsim_test {

namespace {

// The test's own arguments hold no quotes: quoting each is enough.
std::wstring CommandLine(const std::string& program, const std::vector<std::string>& arguments) {
  // With no separate application name, CreateProcessW takes the program from the first token here,
  // so a path with spaces needs its quotes.
  std::wstring line = L"\"" + std::filesystem::u8path(program).wstring() + L"\"";
  for (const std::string& a : arguments)
    line += L" \"" + std::filesystem::u8path(a).wstring() + L"\"";
  return line;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
  // CreateProcessW may write into the command line, hence a modifiable string.
  std::wstring command = CommandLine(program, arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    throw std::runtime_error("cannot start " + program + ": " +
                             std::system_category().message(static_cast<int>(GetLastError())));
  }
  CloseHandle(process.hThread);
  handle_ = reinterpret_cast<std::intptr_t>(process.hProcess);
}

ChildProcess::~ChildProcess() {
  if (!ended_) {
    Kill();
    Wait();
  }
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void ChildProcess::Kill() {
  // As a UINT, -1 is 4294967295; the cast to int in Wait turns it back into the -1 reported for a
  // killed child.
  if (!ended_) TerminateProcess(reinterpret_cast<HANDLE>(handle_), static_cast<UINT>(-1));
}

int ChildProcess::Wait() {
  if (ended_) return exitCode_;
  WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(reinterpret_cast<HANDLE>(handle_), &code);
  ended_ = true;
  exitCode_ = static_cast<int>(code);
  return exitCode_;
}

std::string ProgramInBinDir(const std::string& name) {
  return testing_support::Join(testing_support::BinDir(), name + ".exe");
}

}  // namespace tcsim_test
