#include "platform/Win32.h"

#include <shellapi.h>

#include <atomic>
#include <memory>

#include "platform/Console.h"

namespace platform {

namespace {

std::atomic<void (*)()> interruptHandler{nullptr};

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (auto handler = interruptHandler.load()) handler();
  return TRUE;  // handled: the program is not ended
}

struct LocalFreeDeleter {
  void operator()(LPWSTR* p) const { LocalFree(p); }
};

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  std::unique_ptr<LPWSTR, LocalFreeDeleter> wide(CommandLineToArgvW(GetCommandLineW(), &count));
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(win32::Narrow(wide.get()[i]));
  return arguments;
}

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void UseUtf8Console() { SetConsoleOutputCP(CP_UTF8); }

void InstallInterruptHandler(void (*handler)()) {
  interruptHandler.store(handler);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

}  // namespace platform
