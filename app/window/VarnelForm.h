// The main window: a thin Win32 view over VarnelController, which holds the settings and
// runs the conversion.
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "app/ProgressText.h"
#include "app/VarnelController.h"
#include "app/window/Layout.h"
#include "app/window/LogPane.h"
#include "app/window/OptionControls.h"
#include "app/window/WinHandles.h"

class TVarnelForm final : public VarnelView {
 public:
  // Creates the window hidden and runs its start-up; errors of the start-up are shown in a
  // message box and the window is usable all the same.
  // `mappings` belong to the program and outlive the window.
  TVarnelForm(HINSTANCE instance, const TMappings& mappings);
  // Destroys the window; the program has ended the client session before.
  ~TVarnelForm() override;
  TVarnelForm(const TVarnelForm&) = delete;
  TVarnelForm& operator=(const TVarnelForm&) = delete;

  HWND Handle() const { return hwnd_; }
  VarnelController& Controller() { return controller_; }
  void Show(int showCommand);

  // One message as every loop of the program handles it: dialog keys first, then the window.
  void Dispatch(MSG& message);
  // The queue is empty: the actions are re-evaluated and the log pane catches up.
  void Idle();

  // VarnelView and its host services
  void AppendLogLine(const std::string& line) override;
  void ClearLog() override;
  void SetProgressMaximum(std::int32_t maximum) override;
  void SetProgressPosition(std::int32_t position) override;
  void ProcessMessages() override;
  void SetStartButton(const std::string& caption, bool enabled) override;
  void SetRunControlsEnabled(bool enabled) override;
  std::string OutputFileName() const override;
  void SetOutputFileName(const std::string& name) override;
  void SetTempDirText(const std::string& dir) override;
  void RootsChanged() override;

  // Whether kOptionControls[option] can be given with the values the drop-down lists show;
  // one that cannot is disabled and not read back.
  bool OptionControlApplies(std::size_t option) const;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The one place where an error that leaves a handler is caught and shown.
  template <typename F>
  LRESULT Guarded(F&& handler);
  void ShowError(const std::string& message);

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnCreate();
  LRESULT OnCommand(int id, int code, HWND control);
  LRESULT OnNotify(const NMHDR& header);
  LRESULT OnContextMenu(HWND target, LPARAM position);
  LRESULT OnSize();
  LRESULT OnEraseBackground(HDC dc);
  LRESULT OnPaint();
  LRESULT OnDpiChanged(int dpi, const RECT& suggested);
  LRESULT OnClose();
  LRESULT OnDestroy();

  // The handlers of the form.
  void FormCreate();
  void FormDestroy();
  void ButtonSelectRootIDClick();
  void ActionRemoveRootIDExecute();
  bool ActionRemoveRootIDUpdate();
  void ActionStartConversionExecute();
  bool ActionStartConversionUpdate();
  void ButtonSelectTmpDirClick();
  void ButtonSelectOutputFileClick();
  void ButtonListAuthorsClick();
  // A dry run of the options shown into the log pane.
  void ButtonPreviewClick();
  // The value of the option that the drop-down list of kOptionControls[option] shows.
  std::string ChosenValue(std::size_t option) const;
  void OptionChoiceChanged(std::size_t option);
  // Enables the option controls that apply, disables the rest; all of them during a run.
  void EnableOptionControls(bool enabled);
  // A file field's "..." button: the save-file dialog, starting from the field's text.
  void OptionBrowseClick(std::size_t option);
  // The run options of the controls to the controller, which checks them and fills the
  // run's settings, and the rules file read; false, after saying why, when they do not make
  // a run. `ask`: Start's question about an existing output or state file is asked.
  bool TakeOptionsAndRules(bool ask);
  // Run on every way out of a run started from a button.
  void AfterRun();
  void RadioGroup1Click(int itemIndex);
  void UpdateActions();

  HWND CreateControl(const wchar_t* windowClass, const wchar_t* text, DWORD style, int id,
                     DWORD exStyle = 0);
  void ApplyFont();
  // The widths of the texts that size their controls, in the current font.
  void MeasureTexts();
  void ApplyLayout();

  HINSTANCE instance_;
  HWND hwnd_ = nullptr;
  int dpi_ = 96;
  UniqueFont font_;
  LayoutTextWidths textWidths_;
  FormLayout layout_;
  bool closeRequested_ = false;

  std::array<HWND, 4> radioItems_{};
  HWND radioGroup1_ = nullptr;
  HWND buttonStart_ = nullptr;
  HWND groupBoxRootID_ = nullptr;
  HWND listBoxRootIDs_ = nullptr;
  HWND buttonSelectRootID_ = nullptr;
  HWND buttonRemoveRootId_ = nullptr;
  HWND groupBoxOptions_ = nullptr;
  // Per entry of kOptionControls; a check box has no label, only a file field a button.
  struct OptionWindows {
    HWND Label = nullptr;
    HWND Control = nullptr;
    HWND Button = nullptr;
  };
  std::array<OptionWindows, kOptionControls.size()> options_{};
  HWND buttonListAuthors_ = nullptr;
  HWND buttonPreview_ = nullptr;
  HWND groupBoxTempDir_ = nullptr;
  HWND editTmpDir_ = nullptr;
  HWND buttonSelectTmpDir_ = nullptr;
  HWND groupBoxOutputFile_ = nullptr;
  HWND editOutputFilename_ = nullptr;
  HWND buttonSelectOutputFile_ = nullptr;
  HWND progressBar1_ = nullptr;
  std::int32_t progressMaximum_ = 0;
  std::int64_t shownProgressStep_ = -1;  // the thousandth of the range the bar shows
  // During a run the caption shows the progress text; the caption before it comes back after.
  TProgressClock progressClock_;
  std::optional<std::string> captionBeforeRun_;
  std::chrono::steady_clock::time_point captionShownAt_;
  LogPane memo1_;

  VarnelController controller_;  // declared last: destroyed first, while the view is whole
};

// Runs the program's message loop until WM_QUIT and returns its exit code.
int RunMessageLoop(TVarnelForm& form);
