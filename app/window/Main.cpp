// The program: mapping files, the main window, the message loop, and the end of the client
// session before the window goes.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <exception>
#include <memory>
#include <string>

#include "app/ClientSession.h"
#include "app/MappingFiles.h"
#include "app/WorkerMode.h"
#include "app/window/VarnelForm.h"
#include "app/window/WinText.h"

namespace {

// The shell's folder browser in its new style needs OLE on this thread.
class OleSession {
 public:
  OleSession() : initialized_(SUCCEEDED(OleInitialize(nullptr))) {}
  ~OleSession() {
    if (initialized_) OleUninitialize();
  }
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;

 private:
  bool initialized_;
};

void ShowFatalError(const std::string& message) {
  MessageBoxW(nullptr, ToWide(message).c_str(), L"Varnel", MB_OK | MB_ICONERROR);
}

int Run(HINSTANCE instance, int showCommand) {
  TMappings mappings;
  LoadMappingFiles(mappings);
  auto form = std::make_unique<TVarnelForm>(instance, mappings);
  form->Show(showCommand);
  const int exitCode = RunMessageLoop(*form);
  EndClientSession();
  form.reset();
  return exitCode;
}

// Started by a run of ours as its check-out worker, which is no window.
bool StartedAsWorker() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return false;
  const bool worker = count == 2 && ToWide(kWorkerArgument) == arguments[1];
  LocalFree(arguments);
  return worker;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  if (StartedAsWorker()) return RunWorkerMode();
  OleSession ole;
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS;
  InitCommonControlsEx(&controls);
  try {
    return Run(instance, showCommand);
  } catch (const std::exception& error) {
    // Before the window exists (a mapping file that cannot be read) the program ends here.
    ShowFatalError(error.what());
  } catch (...) {
    ShowFatalError("Unknown error");
  }
  return 1;
}
