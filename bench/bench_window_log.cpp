// Times one conversion in the real window at verbosity 0 and at verbosity 2, so that the
// cost of showing the log is seen apart from the conversion itself. Run under wine by
// bench_window_log.sh: bench_window_log.exe ROOT_ID OUTPUT_FILE [ROUNDS]
// TCSIM_REPOSITORY and TMP name the stand-in repository and the temporary directory.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/ClientSession.h"
#include "app/window/ControlIds.h"
#include "app/window/VarnelForm.h"
#include "app/window/WinText.h"

namespace {

void Click(TVarnelForm& form, int id) {
  SendMessageW(GetDlgItem(form.Handle(), id), BM_CLICK, 0, 0);
  form.ProcessMessages();
}

// One run at the given verbosity item; seconds until the log pane shows its last line.
double TimedRun(TVarnelForm& form, int verbosityItem) {
  Click(form, verbosityItem);
  const auto start = std::chrono::steady_clock::now();
  SendMessageW(GetDlgItem(form.Handle(), kButtonStart), BM_CLICK, 0, 0);
  form.Idle();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_window_log ROOT_ID OUTPUT_FILE [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 2;
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  const TMappings mappings;
  auto form = std::make_unique<TVarnelForm>(GetModuleHandleW(nullptr), mappings);
  form->Show(SW_SHOWNOACTIVATE);
  form->ProcessMessages();
  SetEnvironmentVariableW(L"TCSIM_BROWSE", ToWide(argv[1]).c_str());
  Click(*form, kButtonSelectRootID);
  SetWindowTextUtf8(GetDlgItem(form->Handle(), kEditOutputFilename), argv[2]);

  double quiet = 1e300, debug = 1e300;
  for (int round = 0; round < rounds; ++round) {
    quiet = std::min(quiet, TimedRun(*form, kRadioItemQuiet));
    debug = std::min(debug, TimedRun(*form, kRadioItemDebug));
  }
  const int lines = ListView_GetItemCount(GetDlgItem(form->Handle(), kMemo1));
  std::printf("verbosity 0: %.2f s\nverbosity 2: %.2f s (%d log lines)\n", quiet, debug, lines);
  std::printf("ratio %.2f (target <= 2)\n", debug / quiet);

  EndClientSession();
  form.reset();
  return 0;
}
