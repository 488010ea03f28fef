#include "platform/Win32.h"

#include <shellapi.h>

#include <atomic>
#include <memory>

#include "platform/Console.h"

namespace platform {

namespace {

std::atomic<void (*)()> interruptHandler{nullptr};
// Set once, first thing in the program, and only read after.
bool missingAtStart[3] = {false, false, false};

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (auto handler = interruptHandler.load()) handler();
      return TRUE;  // handled: the program is not ended
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (auto handler = interruptHandler.load()) {
        handler();
        // The system ends the program as soon as this returns. Waiting here lets the run
        // stop after its last complete revision and clean up; the program's own exit
        // ends this thread with it.
        Sleep(INFINITE);
      }
      return FALSE;
    default:
      return FALSE;
  }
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

void PrepareStandardStreams() {
  const DWORD ids[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int stream = 0; stream < 3; ++stream) {
    const HANDLE handle = GetStdHandle(ids[stream]);
    missingAtStart[stream] = handle == nullptr || handle == INVALID_HANDLE_VALUE;
  }
}

bool StandardStreamWasClosed(int stream) {
  return stream >= 0 && stream <= 2 && missingAtStart[stream];
}

void InstallInterruptHandler(void (*handler)()) {
  interruptHandler.store(handler);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

}  // namespace platform
