// Drives a running Varnel.exe from outside, as a user would: picks the verbosity, adds a
// root through the client's browse answer, starts a conversion and waits for its end.
// Writes the window's rectangle on its desktop ("x y width height") to the file named by
// the second argument, for a screenshot.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "app/window/ControlIds.h"

namespace {

// The 32-bit window runs on an emulated processor here: minutes on a busy machine.
constexpr DWORD kTimeoutMs = 600000;

std::wstring Text(HWND window) {
  wchar_t buffer[256] = {};
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                      5000, &result);
  return buffer;
}

template <typename Done>
bool WaitFor(Done done) {
  const ULONGLONG end = GetTickCount64() + kTimeoutMs;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    Sleep(100);
  }
  return true;
}

int Fail(const char* what) {
  std::fprintf(stderr, "window_driver: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int verbosity = argc > 1 ? std::atoi(argv[1]) : 1;
  HWND form = nullptr;
  if (!WaitFor([&] {
        form = FindWindowW(L"TVarnelForm", nullptr);
        return form && IsWindowVisible(form);
      })) {
    return Fail("the window did not open");
  }
  HWND start = GetDlgItem(form, kButtonStart);
  HWND log = GetDlgItem(form, kMemo1);
  SendMessageW(GetDlgItem(form, kRadioItemQuiet + verbosity), BM_CLICK, 0, 0);
  SendMessageW(GetDlgItem(form, kButtonSelectRootID), BM_CLICK, 0, 0);
  if (!WaitFor([&] { return IsWindowEnabled(start) != FALSE; })) {
    return Fail("no root was added");
  }
  // An output left by an earlier picture would make Start ask whether to continue it.
  DeleteFileW(Text(GetDlgItem(form, kEditOutputFilename)).c_str());
  PostMessageW(start, BM_CLICK, 0, 0);
  if (!WaitFor([&] { return Text(start) == L"Abort"; }) ||
      !WaitFor([&] { return Text(start) == L"Start Conversion"; })) {
    return Fail("the conversion did not run to its end");
  }
  // Let the idle handling show the last lines.
  WaitFor([&] { return SendMessageW(log, LVM_GETITEMCOUNT, 0, 0) > 0; });
  Sleep(1000);
  RECT rect{};
  GetWindowRect(form, &rect);
  FILE* out = argc > 2 ? std::fopen(argv[2], "w") : stdout;
  if (!out) return Fail("cannot write the rectangle");
  std::fprintf(out, "%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
               rect.bottom - rect.top);
  if (out != stdout) std::fclose(out);
  return 0;
}
