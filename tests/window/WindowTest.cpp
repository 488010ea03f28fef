// Drives the real main window inside this process: clicks go to its controls, the log is
// read back through the log pane, message boxes are answered and recorded.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ClientSession.h"
#include "app/window/ControlIds.h"
#include "app/window/Dpi.h"
#include "app/window/Layout.h"
#include "app/window/OptionControls.h"
#include "app/window/VarnelForm.h"
#include "app/window/WinHandles.h"
#include "app/window/WinText.h"
#include "platform/Files.h"
#include "tcclient/TCDirectIntf.h"
#include "tcclient/TCIntf.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::ScratchDir;

// The Options group's controls, by the run option each edits.
constexpr int kEditMaxGap = OptionControlIdOf("--max-gap");
constexpr int kLabelMaxGap = OptionLabelId(OptionControlIndex("--max-gap"));
constexpr int kCheckRootFolders = OptionControlIdOf("--root-folders");
constexpr int kListFormat = OptionControlIdOf("--format");
constexpr int kLabelFormat = OptionLabelId(OptionControlIndex("--format"));
constexpr int kCheckChecksums = OptionControlIdOf("--checksums");
constexpr int kEditState = OptionControlIdOf("--state");
constexpr int kButtonState = OptionButtonId(OptionControlIndex("--state"));
constexpr int kEditRules = OptionControlIdOf("--rules");

constexpr const char* kCaption =
    "Varnel $Revision: 10 $ $Date: 2009-10-06 13:18:26 +0200 (Di, 06. Okt 2009) $";

// Three projects; Alpha's file has four revisions with different comments, Beta's one, so
// a run over Alpha and Beta writes five revisions.
constexpr const char* kRepository = R"({
  "connection": "Test server",
  "user": "tester",
  "views": ["Main", "Branch"],
  "activeView": 1,
  "folders": [
    {"id": 1, "parent": 0, "name": "Alpha"},
    {"id": 2, "parent": 0, "name": "Beta"},
    {"id": 3, "parent": 0, "name": "Gamma"}
  ],
  "files": [
    {"id": 10, "parent": 1, "name": "a.txt", "revisions": [
      {"id": 100, "name": "1.1", "author": "ann", "comments": "one", "time": "2010-01-01T10:00:00", "text": "1\n"},
      {"id": 101, "name": "1.2", "author": "ann", "comments": "two", "time": "2010-01-02T10:00:00", "text": "2\n"},
      {"id": 102, "name": "1.3", "author": "ann", "comments": "three", "time": "2010-01-03T10:00:00", "text": "3\n"},
      {"id": 103, "name": "1.4", "author": "ann", "comments": "four", "time": "2010-01-04T10:00:00", "text": "4\n"}]},
    {"id": 20, "parent": 2, "name": "b.txt", "revisions": [
      {"id": 200, "name": "1.1", "author": "bob", "comments": "b", "time": "2010-01-05T10:00:00", "text": "b\n"}]}
  ]
})";

// Answers every message box of this thread and records its text: with the next of
// `answers`, else OK. Answers a save dialog likewise with the next of `fileNames` (else the
// name it offers) and records the name it offered. Modal dialogs run their own loop, which
// still dispatches this thread timer.
class MessageBoxCatcher {
 public:
  MessageBoxCatcher() {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 50, &OnTimer);
  }
  ~MessageBoxCatcher() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  MessageBoxCatcher(const MessageBoxCatcher&) = delete;
  MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

  std::vector<std::string> texts;
  std::deque<int> answers;
  std::vector<std::string> offeredFileNames;
  std::deque<std::string> fileNames;

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), &Answer, 0);
  }
  static BOOL CALLBACK Answer(HWND window, LPARAM) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (std::wstring(className) != L"#32770" || !IsWindowVisible(window) ||
        !current_->answered_.insert(window).second) {
      return TRUE;
    }
    if (HWND text = GetDlgItem(window, 0xFFFF)) {
      current_->texts.push_back(GetWindowTextUtf8(text));
      int answer = IDOK;
      if (!current_->answers.empty()) {
        answer = current_->answers.front();
        current_->answers.pop_front();
      }
      PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(answer), 0);
      return TRUE;
    }
    // The file name box of a save dialog: a combo box (cmb13) or an edit box (edt1).
    HWND name = GetDlgItem(window, 0x47C);
    if (!name) name = GetDlgItem(window, 0x480);
    if (name) {
      current_->offeredFileNames.push_back(GetWindowTextUtf8(name));
      if (!current_->fileNames.empty()) {
        SetWindowTextUtf8(name, current_->fileNames.front());
        current_->fileNames.pop_front();
      }
    }
    PostMessageW(window, WM_COMMAND, IDOK, 0);
    return TRUE;
  }

  static MessageBoxCatcher* current_;
  UINT_PTR timer_ = 0;
  std::set<HWND> answered_;
};
MessageBoxCatcher* MessageBoxCatcher::current_ = nullptr;

// Runs `action` the first time the progress bar is moved past 0, that is while the dump is
// being written.
class ProgressHook {
 public:
  ProgressHook(HWND bar, std::function<void()> action) : bar_(bar), action_(std::move(action)) {
    SetWindowSubclass(bar_, &Proc, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  ~ProgressHook() { RemoveWindowSubclass(bar_, &Proc, 1); }
  ProgressHook(const ProgressHook&) = delete;
  ProgressHook& operator=(const ProgressHook&) = delete;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
    auto* self = reinterpret_cast<ProgressHook*>(data);
    if (message == PBM_SETPOS && wParam >= 1 && !self->fired_) {
      self->fired_ = true;
      self->action_();
    }
    return DefSubclassProc(window, message, wParam, lParam);
  }

  HWND bar_;
  std::function<void()> action_;
  bool fired_ = false;
};

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
  }

  WindowTest()
      : repositoryDir_(scratch_ / "repository"),
        tempDir_(scratch_ / "temp"),
        repository_("TCSIM_REPOSITORY", repositoryDir_),
        tmp_("TMP", tempDir_),
        temp_("TEMP", std::nullopt),
        browse_("TCSIM_BROWSE", std::nullopt) {
    CreateDirectoryW(ToWide(repositoryDir_).c_str(), nullptr);
    CreateDirectoryW(ToWide(tempDir_).c_str(), nullptr);
    testing_support::WriteFile(testing_support::Join(repositoryDir_, "repository.json"),
                               kRepository);
  }

  void TearDown() override {
    CloseForm();
    EXPECT_EQ(boxes_.texts, std::vector<std::string>());
  }

  void OpenForm() {
    form_ = std::make_unique<TVarnelForm>(GetModuleHandleW(nullptr), mappings_);
    form_->Show(SW_SHOWNOACTIVATE);
    Pump();
  }

  // As at program end: the client session ends, then the window goes.
  void CloseForm() {
    if (!form_) return;
    EndClientSession();
    form_.reset();
    ResetTCDirectInterface();
    ResetTCInterface();
  }

  // What the loops do: pending messages, then the idle re-evaluation.
  void Pump() {
    form_->ProcessMessages();
    form_->Idle();
  }

  HWND Item(int id) const { return GetDlgItem(form_->Handle(), id); }
  std::string Text(int id) const { return GetWindowTextUtf8(Item(id)); }
  bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
  void Click(int id) { SendMessageW(Item(id), BM_CLICK, 0, 0); }

  // Picks an item of a drop-down list as a user does: the list then tells the window.
  void Choose(int id, int item) {
    SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Item(id)));
    Pump();
  }

  void AddRoot(const std::string& answer) {
    ScopedEnv browse("TCSIM_BROWSE", answer);
    Click(kButtonSelectRootID);
    Pump();
  }

  std::vector<std::string> RootTexts() const {
    std::vector<std::string> texts;
    const auto count = SendMessageW(Item(kListBoxRootIDs), LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring text(
          static_cast<std::size_t>(SendMessageW(Item(kListBoxRootIDs), LB_GETTEXTLEN, i, 0)) + 1,
          L'\0');
      SendMessageW(Item(kListBoxRootIDs), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
      texts.push_back(FromWide(text.c_str()));
    }
    return texts;
  }

  // The lines as the log pane shows them.
  std::vector<std::string> LogLines() const {
    HWND log = Item(kMemo1);
    std::vector<std::string> lines;
    std::vector<wchar_t> buffer(4096);
    const int count = ListView_GetItemCount(log);
    for (int i = 0; i < count; ++i) {
      LVITEMW item{};
      item.pszText = buffer.data();
      item.cchTextMax = static_cast<int>(buffer.size());
      SendMessageW(log, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      lines.push_back(FromWide(buffer.data()));
    }
    return lines;
  }

  int CountLinesStartingWith(const std::string& prefix) const {
    int count = 0;
    for (const std::string& line : LogLines()) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }

  std::string OutputFile() const { return testing_support::Join(scratch_.Path(), "out.svndump"); }

  void SetOutputFile(const std::string& path) {
    SetWindowTextUtf8(Item(kEditOutputFilename), path);
  }

  void ExpectIdleControls() {
    EXPECT_EQ(Text(kButtonStart), "Start Conversion");
    EXPECT_TRUE(Enabled(kButtonStart));
    for (int id : RunControls()) {
      // An option that does not apply to the format shown stays disabled (Git's with a dump).
      const std::size_t option = OptionOfControl(id);
      const bool applies = option == kOptionControls.size() || form_->OptionControlApplies(option);
      EXPECT_EQ(Enabled(id), applies) << id;
    }
    EXPECT_EQ(GetWindowTextUtf8(form_->Handle()), kCaption);
  }

  // The entry of kOptionControls whose control or button `id` is; the table's size for none.
  static std::size_t OptionOfControl(int id) {
    for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
      if (id == OptionControlId(i) || id == OptionButtonId(i)) return i;
    }
    return kOptionControls.size();
  }

  // What a run disables: the roots, the output file and every option.
  static std::vector<int> RunControls() {
    std::vector<int> ids = {kButtonSelectOutputFile, kButtonSelectRootID, kListBoxRootIDs,
                            kEditOutputFilename,     kButtonListAuthors,  kButtonPreview};
    for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
      ids.push_back(OptionControlId(i));
      if (kOptionControls[i].Kind == TOptionControlKind::File) ids.push_back(OptionButtonId(i));
    }
    return ids;
  }

  // One click on Start and the run it makes.
  void RunConversion() {
    Click(kButtonStart);
    Pump();
  }

  ScratchDir scratch_;
  std::string repositoryDir_;
  std::string tempDir_;
  ScopedEnv repository_;
  ScopedEnv tmp_;
  ScopedEnv temp_;
  ScopedEnv browse_;
  MessageBoxCatcher boxes_;
  TMappings mappings_;
  std::unique_ptr<TVarnelForm> form_;
};

TEST_F(WindowTest, OpensWithItsCaptionControlsAndDesignSize) {
  OpenForm();
  EXPECT_EQ(GetWindowTextUtf8(form_->Handle()), kCaption);
  const std::vector<std::pair<int, std::string>> captions = {
      {kRadioGroup1, "Verbosity"},
      {kRadioItemQuiet, "0 - Quiet"},
      {kRadioItemNormal, "1 - Normal"},
      {kRadioItemDebug, "2 - Debug"},
      {kRadioItemExtensive, "3 - Extensive"},
      {kButtonStart, "Start Conversion"},
      {kGroupBoxRootID, "TC Root IDs"},
      {kButtonSelectRootID, "Add RootID (Project or Folder)"},
      {kButtonRemoveRootId, "Remove selected RootID"},
      {kGroupBoxTempDir, "Temporary Directory"},
      {kButtonSelectTmpDir, "Change"},
      {kGroupBoxOutputFile, "Output File"},
      {kButtonSelectOutputFile, "Change"},
      {kGroupBoxOptions, "Options"},
      {kLabelMaxGap, "Max gap (s):"},
      {kEditMaxGap, ""},
      {kCheckRootFolders, "Folder per root"},
      {kLabelFormat, "Format:"},
      {kListFormat, "Subversion dump"},
      {kButtonListAuthors, "List authors..."},
      {kButtonPreview, "Preview"},
  };
  for (const auto& [id, caption] : captions) EXPECT_EQ(Text(id), caption) << id;
  EXPECT_EQ(SendMessageW(Item(kCheckRootFolders), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(Item(kListFormat), CB_GETCOUNT, 0, 0), 2);
  EXPECT_FALSE(Enabled(kButtonListAuthors));  // no root yet
  EXPECT_EQ(SendMessageW(Item(kRadioItemNormal), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(form_->Controller().Verbosity(), 1);

  RECT client{};
  GetClientRect(form_->Handle(), &client);
  const int dpi = DpiForWindow(form_->Handle());
  EXPECT_EQ(client.right, ScaleForDpi(kDesignClientWidth, dpi));
  EXPECT_EQ(client.bottom, ScaleForDpi(kDesignClientHeight, dpi));

  // Resizing keeps the top and hands the height to the log pane.
  SetWindowPos(form_->Handle(), nullptr, 0, 0, 1000, 900, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(form_->Handle(), &client);
  RECT log{};
  GetWindowRect(Item(kMemo1), &log);
  MapWindowPoints(nullptr, form_->Handle(), reinterpret_cast<POINT*>(&log), 2);
  EXPECT_EQ(log.bottom, client.bottom);
  EXPECT_EQ(log.right, client.right);
}

// What the window sizes by its text shows that text whole: a radio item or check box is as
// wide as the control itself asks to be for its glyph and text, a label as its text.
TEST_F(WindowTest, ControlsSizedByTheirTextShowItWhole) {
  OpenForm();
  SCOPED_TRACE("at " + std::to_string(DpiForWindow(form_->Handle())) + " DPI");
  std::vector<int> buttons = {kRadioItemQuiet, kRadioItemNormal, kRadioItemDebug,
                              kRadioItemExtensive};
  std::vector<int> labels;
  for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
    if (kOptionControls[i].Kind == TOptionControlKind::Check) {
      buttons.push_back(OptionControlId(i));
    } else {
      labels.push_back(OptionLabelId(i));
    }
  }
  const auto width = [&](int id) {
    RECT rect{};
    GetClientRect(Item(id), &rect);
    return static_cast<int>(rect.right);
  };
  const auto textWidth = [&](int id) {
    const WindowDC dc(Item(id), reinterpret_cast<HFONT>(SendMessageW(Item(id), WM_GETFONT, 0, 0)));
    const std::wstring text = ToWide(Text(id));
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  for (int id : buttons) {
    SIZE ideal{};
    ASSERT_TRUE(SendMessageW(Item(id), BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)))
        << Text(id);
    EXPECT_GE(width(id), ideal.cx) << Text(id) << ", a text " << textWidth(id) << " wide";
  }
  for (int id : labels) EXPECT_GE(width(id), textWidth(id)) << Text(id);

  // A drop-down list shows each item whole beside its arrow; its field is an edit box high.
  for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
    if (kOptionControls[i].Kind != TOptionControlKind::Choice) continue;
    HWND list = Item(OptionControlId(i));
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(list, &info));
    const WindowDC dc(list, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    const auto count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT item = 0; item < count; ++item) {
      std::wstring text(static_cast<std::size_t>(SendMessageW(list, CB_GETLBTEXTLEN, item, 0)),
                        L'\0');
      SendMessageW(list, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text.data()));
      SIZE size{};
      GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
      EXPECT_GE(info.rcItem.right - info.rcItem.left, size.cx) << FromWide(text.c_str());
    }
    RECT field{};
    GetWindowRect(list, &field);
    RECT edit{};
    GetWindowRect(Item(kEditTmpDir), &edit);
    EXPECT_EQ(field.bottom - field.top, edit.bottom - edit.top);
  }

  // The Options group holds its controls whole, none over another.
  const auto rectOf = [&](HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
  };
  std::vector<HWND> parts = {Item(kButtonListAuthors)};
  for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
    for (const int id : {OptionControlId(i), OptionLabelId(i), OptionButtonId(i)}) {
      if (HWND part = Item(id)) parts.push_back(part);
    }
  }
  const RECT group = rectOf(Item(kGroupBoxOptions));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const RECT a = rectOf(parts[i]);
    EXPECT_TRUE(a.left >= group.left && a.top >= group.top && a.right <= group.right &&
                a.bottom <= group.bottom)
        << GetWindowTextUtf8(parts[i]);
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      const RECT b = rectOf(parts[j]);
      EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
          << GetWindowTextUtf8(parts[i]) << " and " << GetWindowTextUtf8(parts[j]);
    }
  }
}

TEST_F(WindowTest, StartIsUnavailableWithoutRootsAndAddingThemEnablesIt) {
  OpenForm();
  EXPECT_FALSE(Enabled(kButtonStart));
  EXPECT_FALSE(Enabled(kButtonRemoveRootId));

  AddRoot("cancel");
  EXPECT_TRUE(RootTexts().empty());
  EXPECT_FALSE(Enabled(kButtonStart));

  AddRoot("1");
  AddRoot("2");
  EXPECT_EQ(RootTexts(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(form_->Controller().Data().RootIDs, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"RootID=1", "RootID=2"}));
  EXPECT_TRUE(Enabled(kButtonStart));
}

TEST_F(WindowTest, RemovingTheSecondOfThreeRootsKeepsFirstAndThird) {
  OpenForm();
  for (const char* id : {"1", "2", "3"}) AddRoot(id);
  SendMessageW(Item(kListBoxRootIDs), LB_SETCURSEL, 1, 0);
  Pump();
  ASSERT_TRUE(Enabled(kButtonRemoveRootId));

  Click(kButtonRemoveRootId);
  Pump();
  EXPECT_EQ(RootTexts(), (std::vector<std::string>{"Alpha", "Gamma"}));
  EXPECT_EQ(form_->Controller().Data().RootIDs, (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(SendMessageW(Item(kListBoxRootIDs), LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_FALSE(Enabled(kButtonRemoveRootId));

  // With the last roots gone, a click on the start button does not start a run: a run
  // would have cleared the log.
  for (int i = 0; i < 2; ++i) {
    SendMessageW(Item(kListBoxRootIDs), LB_SETCURSEL, 0, 0);
    Pump();
    Click(kButtonRemoveRootId);
  }
  Pump();
  EXPECT_FALSE(Enabled(kButtonStart));
  Click(kButtonStart);
  EXPECT_EQ(LogLines().size(), 3u);
}

TEST_F(WindowTest, RunsAConversionToItsEnd) {
  OpenForm();
  AddRoot("1");
  AddRoot("2");
  SetOutputFile(OutputFile());

  Click(kButtonStart);
  Pump();
  const std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "TCVcsCurrentConnection()=Test server");
  EXPECT_EQ(lines[1], "TCVcsCurrentUserName()=tester");
  EXPECT_EQ(lines[2], "Currently Active View: Branch");
  EXPECT_EQ(lines.back(), "Conversion finished successfully");
  EXPECT_EQ(CountLinesStartingWith("Writing SVN Revision "), 6);  // revision 0 and five more
  EXPECT_TRUE(platform::FileExists(OutputFile()));
  EXPECT_GT(SendMessageW(Item(kProgressBar1), PBM_GETPOS, 0, 0), 0);
  ExpectIdleControls();
}

// Runs a program with a command line and waits for it; its exit code.
DWORD RunAndWait(const std::string& commandLine) {
  std::wstring command = ToWide(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return static_cast<DWORD>(-1);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// Scripts and the window must produce the same history from the same settings.
TEST_F(WindowTest, TheCommandLineWritesTheWindowsDumpByteForByte) {
  OpenForm();
  AddRoot("1");
  AddRoot("2");
  SendMessageW(Item(kRadioItemDebug), BM_CLICK, 0, 0);
  SetOutputFile(OutputFile());
  Click(kButtonStart);
  Pump();
  ASSERT_EQ(LogLines().back(), "Conversion finished successfully");

  const std::string cliOutput = testing_support::Join(scratch_.Path(), "cli.svndump");
  const std::string cli = testing_support::Join(testing_support::BinDir(), "varnel-cli.exe");
  ASSERT_EQ(RunAndWait("\"" + cli + "\" --root 1 --root 2 --verbosity 2 --output \"" + cliOutput +
                       "\" --temp \"" + tempDir_ + "\""),
            0u);
  const std::string windowDump = testing_support::ReadFile(OutputFile());
  EXPECT_FALSE(windowDump.empty());
  EXPECT_TRUE(windowDump == testing_support::ReadFile(cliOutput));
}

TEST_F(WindowTest, ASecondClickWhileWritingAbortsAfterTheCurrentRevision) {
  OpenForm();
  AddRoot("1");
  AddRoot("2");
  SetOutputFile(OutputFile());
  ProgressHook hook(Item(kProgressBar1), [&] {
    // The click waits in the queue until the run pumps messages.
    PostMessageW(Item(kButtonStart), BM_CLICK, 0, 0);
  });

  Click(kButtonStart);
  Pump();
  const std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 2u);
  // An aborted run says how it ended, never that it finished.
  EXPECT_EQ(lines[lines.size() - 2].rfind("Wrote ", 0), 0u) << lines[lines.size() - 2];
  EXPECT_EQ(lines.back(), "Conversion aborted");
  const int written = CountLinesStartingWith("Writing SVN Revision ");
  EXPECT_GE(written, 1);
  EXPECT_LT(written, 5);
  EXPECT_TRUE(form_->Controller().Data().Aborted);
  ExpectIdleControls();
}

TEST_F(WindowTest, AnAbortRequestDisablesTheButtonUntilTheRunReturns) {
  OpenForm();
  AddRoot("1");
  SetOutputFile(OutputFile());
  std::optional<std::pair<std::string, bool>> seen;
  ProgressHook hook(Item(kProgressBar1), [&] {
    Click(kButtonStart);  // nested, as when the pump delivers the click
    form_->Idle();
    seen = std::pair{Text(kButtonStart), Enabled(kButtonStart)};
  });
  Click(kButtonStart);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->first, "Abort");
  EXPECT_FALSE(seen->second);
  Pump();
  ExpectIdleControls();
}

// A lambda has no stdcall conversion on 32-bit Windows.
void CALLBACK QuitWithGuardCode(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); }

TEST_F(WindowTest, ClosingDuringARunEndsTheProgramAfterTheRun) {
  OpenForm();
  AddRoot("1");
  SetOutputFile(OutputFile());
  ProgressHook hook(Item(kProgressBar1), [&] { PostMessageW(form_->Handle(), WM_CLOSE, 0, 0); });
  Click(kButtonStart);
  EXPECT_TRUE(IsWindowVisible(form_->Handle()));
  form_->Idle();  // shows the last lines without handling the repeated close request yet
  const std::vector<std::string> lines = LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Conversion finished successfully");

  // The loop must end by itself; the timer only keeps a failing test from hanging.
  const UINT_PTR guard = SetTimer(nullptr, 0, 10000, QuitWithGuardCode);
  EXPECT_EQ(RunMessageLoop(*form_), 0);
  KillTimer(nullptr, guard);
  EXPECT_FALSE(IsWindowVisible(form_->Handle()));
}

// An output that cannot be made is a failed run, said in the log with the path and the
// system's reason, not an error box; the window stays usable.
TEST_F(WindowTest, AnOutputThatCannotBeMadeFailsTheRunAndTheWindowStaysUsable) {
  OpenForm();
  AddRoot("1");
  const std::string missing = testing_support::Join(scratch_.Path(), "missing");
  SetOutputFile(testing_support::Join(missing, "out.svndump"));
  Click(kButtonStart);
  Pump();
  EXPECT_TRUE(boxes_.texts.empty());
  const std::vector<std::string> failed = LogLines();
  ASSERT_GE(failed.size(), 2u);
  EXPECT_EQ(failed.back(), "Writing SVN dump failed");
  EXPECT_NE(std::find_if(
                failed.begin(), failed.end(),
                [](const std::string& line) { return line.find("missing") != std::string::npos; }),
            failed.end());
  ExpectIdleControls();

  SetOutputFile(OutputFile());
  Click(kButtonStart);
  Pump();
  EXPECT_EQ(LogLines().back(), "Conversion finished successfully");
}

struct TempDirCase {
  const char* name;
  std::optional<std::string> tmp;
  std::optional<std::string> temp;
  const char* expected;  // null: neither is usable
};

TEST_F(WindowTest, TemporaryDirectoryComesFromTmpThenTemp) {
  const std::vector<TempDirCase> cases = {
      {"TMP wins", "C:\\tmp-dir", "C:\\temp-dir", "C:\\tmp-dir"},
      {"TMP empty", "", "C:\\temp-dir", "C:\\temp-dir"},
      {"TMP unset", std::nullopt, "C:\\temp-dir", "C:\\temp-dir"},
      {"trailing separator kept", "C:\\tmp-dir\\", std::nullopt, "C:\\tmp-dir\\"},
      {"neither", std::nullopt, std::nullopt, nullptr},
      {"both empty", "", "", nullptr},
  };
  for (const TempDirCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv tmp("TMP", c.tmp);
    ScopedEnv temp("TEMP", c.temp);
    OpenForm();
    if (c.expected) {
      EXPECT_EQ(Text(kEditTmpDir), c.expected);
      EXPECT_EQ(Text(kEditOutputFilename), std::string(c.expected) + "\\project.svndump");
      EXPECT_EQ(form_->Controller().TempDir(), c.expected);
      EXPECT_TRUE(boxes_.texts.empty());
    } else {
      EXPECT_EQ(boxes_.texts,
                std::vector<std::string>{"Please set the TMP or TEMP environment variable."});
      EXPECT_EQ(Text(kEditTmpDir), "EditTmpDir");
      EXPECT_EQ(Text(kEditOutputFilename), "EditOutputFilename");
      EXPECT_TRUE(IsWindowVisible(form_->Handle()));
      EXPECT_EQ(GetWindowTextUtf8(form_->Handle()), kCaption);
    }
    boxes_.texts.clear();
    CloseForm();
  }
}

TEST_F(WindowTest, AFailingInitializeLeavesOnlyItsFailedLine) {
  testing_support::WriteFile(
      testing_support::Join(repositoryDir_, "repository.json"),
      R"({"errors": {"initialize": -7}, "errorTexts": {"-7": "Repository offline"}})");
  OpenForm();
  EXPECT_EQ(LogLines(),
            std::vector<std::string>{"Failed: TCVcsInitialize(): -7 Repository offline"});
  EXPECT_EQ(Text(kEditTmpDir), tempDir_);  // the settings before it are in place
}

TEST_F(WindowTest, LogPaneSplitsLinesAndCopiesTheSelection) {
  OpenForm();
  form_->AppendLogLine("first");
  form_->AppendLogLine("second\r\nthird");
  form_->AppendLogLine("fourth");
  Pump();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"first", "second", "third", "fourth"}));

  auto clipboardText = [&] {
    std::string text;
    if (OpenClipboard(form_->Handle())) {
      if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
          text = FromWide(chars);
          GlobalUnlock(data);
        }
      }
      CloseClipboard();
    }
    return text;
  };
  ListView_SetItemState(Item(kMemo1), 2, LVIS_SELECTED, LVIS_SELECTED);
  SendMessageW(form_->Handle(), WM_COMMAND, kCommandCopyLog, 0);
  EXPECT_EQ(clipboardText(), "third\r\n");

  SendMessageW(form_->Handle(), WM_COMMAND, kCommandSelectAllLog, 0);
  SendMessageW(form_->Handle(), WM_COMMAND, kCommandCopyLog, 0);
  EXPECT_EQ(clipboardText(), "first\r\nsecond\r\nthird\r\nfourth\r\n");
}

// The pane holds a run's worth of lines; how fast it fills is measured in bench/. On the
// 32-bit build's emulated processor one redraw of the pane takes longer than the pane waits
// between redraws, so a line at a time would redraw it for every line: there the lines come
// a thousand to a call.
#ifdef _WIN64
constexpr int kLinesPerCall = 1;
#else
constexpr int kLinesPerCall = 1000;
#endif

TEST_F(WindowTest, LogPaneHoldsAMillionLines) {
  OpenForm();
  std::string lines;
  for (int i = 0; i < 1000000; ++i) {
    if (!lines.empty()) lines += "\r\n";
    lines += "Writing node /trunk/some/folder/file" + std::to_string(i) + ".txt";
    if ((i + 1) % kLinesPerCall == 0) {
      form_->AppendLogLine(lines);
      lines.clear();
    }
    if (i % 1000 == 0) form_->ProcessMessages();
  }
  Pump();
  EXPECT_EQ(ListView_GetItemCount(Item(kMemo1)), 1000000);
  wchar_t last[128] = {};
  ListView_GetItemText(Item(kMemo1), 999999, 0, last, 128);
  EXPECT_EQ(FromWide(last), "Writing node /trunk/some/folder/file999999.txt");
}

TEST_F(WindowTest, ARunDisablesTheOptionsAndShowsItsProgressInTheCaption) {
  OpenForm();
  AddRoot("1");
  AddRoot("2");
  SetOutputFile(OutputFile());
  ASSERT_TRUE(Enabled(kButtonListAuthors));
  std::vector<int> enabledDuringRun;
  std::string captionDuringRun;
  ProgressHook hook(Item(kProgressBar1), [&] {
    form_->Idle();  // the idle re-evaluation must not enable them again
    for (int id : RunControls()) {
      if (Enabled(id)) enabledDuringRun.push_back(id);
    }
    captionDuringRun = GetWindowTextUtf8(form_->Handle());
  });
  RunConversion();
  EXPECT_EQ(enabledDuringRun, std::vector<int>());
  // File revisions done of the total; the rate and time left follow once they can be told.
  EXPECT_EQ(captionDuringRun.find(" of 5 file revisions"), 1u) << captionDuringRun;
  EXPECT_NE(captionDuringRun.find(std::string(" - ") + kCaption), std::string::npos)
      << captionDuringRun;
  EXPECT_EQ(LogLines().back(), "Conversion finished successfully");
  ExpectIdleControls();
}

// The default output file follows the format chosen; a name the user gave stays as it is.
TEST_F(WindowTest, ChoosingGitMakesTheDefaultOutputAStreamAndTheRunWritesOne) {
  OpenForm();
  const std::string dump = tempDir_ + "\\project.svndump";
  const std::string stream = tempDir_ + "\\project.fast-import";
  EXPECT_EQ(Text(kEditOutputFilename), dump);
  SetOutputFile(OutputFile());
  Choose(kListFormat, 1);
  EXPECT_EQ(Text(kListFormat), "Git fast-import");
  EXPECT_EQ(Text(kEditOutputFilename), OutputFile());
  Choose(kListFormat, 0);
  SetOutputFile(dump);
  Choose(kListFormat, 1);
  EXPECT_EQ(Text(kEditOutputFilename), stream);
  Choose(kListFormat, 0);
  EXPECT_EQ(Text(kEditOutputFilename), dump);
  Choose(kListFormat, 1);

  AddRoot("1");
  RunConversion();
  EXPECT_EQ(form_->Controller().Options().Settings.Format, TOutputFormat::GitFastImport);
  EXPECT_EQ(LogLines().back(), "Conversion finished successfully");
  EXPECT_EQ(testing_support::ReadFile(stream).rfind("feature done\n", 0), 0u);
  EXPECT_FALSE(platform::FileExists(dump));
}

// What the format refuses cannot be chosen with it, and a check the user made stays for when
// it applies again.
TEST_F(WindowTest, GitDisablesChecksumsAndTheRunLeavesThemOut) {
  OpenForm();
  AddRoot("1");
  SetOutputFile(OutputFile());
  Click(kCheckChecksums);
  Choose(kListFormat, 1);
  EXPECT_FALSE(Enabled(kCheckChecksums));
  RunConversion();
  EXPECT_TRUE(boxes_.texts.empty());
  EXPECT_EQ(LogLines().back(), "Conversion finished successfully");
  EXPECT_FALSE(form_->Controller().Options().Settings.Checksums);
  EXPECT_FALSE(Enabled(kCheckChecksums));  // not enabled again after the run
  Choose(kListFormat, 0);
  EXPECT_TRUE(Enabled(kCheckChecksums));
  EXPECT_EQ(SendMessageW(Item(kCheckChecksums), BM_GETCHECK, 0, 0), BST_CHECKED);
}

// Two files of a run that are one are refused as the command line refuses them, before a run.
TEST_F(WindowTest, AStateFileThatIsTheOutputIsRefusedWithoutARun) {
  OpenForm();
  AddRoot("1");
  SetOutputFile(OutputFile());
  // Windows ignores letter case in file names.
  SetWindowTextUtf8(Item(kEditState), testing_support::Join(scratch_.Path(), "OUT.svndump"));
  RunConversion();
  ASSERT_EQ(boxes_.texts.size(), 1u);
  EXPECT_EQ(boxes_.texts[0], "--output and --state name the same file: " + OutputFile());
  boxes_.texts.clear();
  EXPECT_EQ(LogLines(), std::vector<std::string>{"RootID=1"});  // no run cleared the log
  EXPECT_FALSE(platform::FileExists(OutputFile()));
  ExpectIdleControls();
}

TEST_F(WindowTest, AnInvalidMaxGapIsRefusedWithoutARun) {
  OpenForm();
  AddRoot("1");
  SetOutputFile(OutputFile());
  for (const char* text : {"abc", "0", "-5", "2147483648", "12 34"}) {
    SCOPED_TRACE(text);
    SetWindowTextUtf8(Item(kEditMaxGap), text);
    RunConversion();
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_EQ(boxes_.texts[0],
              std::string("Max gap (s) needs a whole number of seconds from 1 to 2147483647, or "
                          "nothing for no limit; '") +
                  text + "' is not one.");
    boxes_.texts.clear();
    EXPECT_EQ(LogLines(), std::vector<std::string>{"RootID=1"});  // no run cleared the log
    EXPECT_FALSE(platform::FileExists(OutputFile()));
    ExpectIdleControls();
  }
}

// Three files checked in once each, with one author and comment: one revision, unless a gap
// of more than ten minutes splits them.
constexpr const char* kSpacedRepository = R"({
  "connection": "Test server", "user": "tester", "views": ["Main"], "activeView": 0,
  "folders": [{"id": 1, "parent": 0, "name": "Alpha"}],
  "files": [
    {"id": 10, "parent": 1, "name": "a.txt", "revisions": [
      {"id": 100, "name": "1.1", "author": "ann", "comments": "work", "time": "2010-01-01T10:00:00", "text": "1\n"}]},
    {"id": 11, "parent": 1, "name": "b.txt", "revisions": [
      {"id": 110, "name": "1.1", "author": "ann", "comments": "work", "time": "2010-01-01T10:05:00", "text": "2\n"}]},
    {"id": 12, "parent": 1, "name": "c.txt", "revisions": [
      {"id": 120, "name": "1.1", "author": "ann", "comments": "work", "time": "2010-01-01T12:00:00", "text": "3\n"}]}
  ]
})";

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

struct OptionCase {
  const char* name;
  const char* maxGap;
  bool rootFolders;
  const char* cliOption;
  int revisions;  // revision 0 not counted
  const char* nodePath;
};

// The options make the window write what the command line writes with them.
TEST_F(WindowTest, MaxGapAndFolderPerRootWriteTheCommandLinesDump) {
  testing_support::WriteFile(testing_support::Join(repositoryDir_, "repository.json"),
                             kSpacedRepository);
  const std::vector<OptionCase> cases = {
      {"max gap", "600", false, "--max-gap 600", 2, "Node-path: trunk/"},
      {"folder per root", "", true, "--root-folders", 1, "Node-path: trunk/Alpha/"},
  };
  OpenForm();
  AddRoot("1");
  const std::string cli = testing_support::Join(testing_support::BinDir(), "varnel-cli.exe");
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string windowOutput = testing_support::Join(scratch_.Path(), c.name);
    SetOutputFile(windowOutput);
    SetWindowTextUtf8(Item(kEditMaxGap), c.maxGap);
    SendMessageW(Item(kCheckRootFolders), BM_SETCHECK, c.rootFolders ? BST_CHECKED : BST_UNCHECKED,
                 0);
    RunConversion();
    ASSERT_EQ(LogLines().back(), "Conversion finished successfully");
    const std::string dump = testing_support::ReadFile(windowOutput);
    EXPECT_EQ(CountOf(dump, "Revision-number: "), c.revisions + 1);
    EXPECT_EQ(CountOf(dump, c.nodePath), 3);  // a node per file revision

    // The command line names a browsed root by its display text, as the window does.
    ScopedEnv browse("TCSIM_BROWSE", "1");
    const std::string cliOutput = windowOutput + ".cli";
    ASSERT_EQ(RunAndWait("\"" + cli + "\" --browse " + c.cliOption + " --output \"" + cliOutput +
                         "\" --temp \"" + tempDir_ + "\""),
              0u);
    EXPECT_TRUE(dump == testing_support::ReadFile(cliOutput));
  }
}

// Preview is the dry run of the options shown, rules file included: the plan in the log pane,
// nothing written; a rules file that cannot be used is said before anything runs.
TEST_F(WindowTest, PreviewSaysThePlanOfTheRulesAndWritesNothing) {
  OpenForm();
  AddRoot("1");
  AddRoot("2");
  SetOutputFile(OutputFile());
  const std::string rules = testing_support::Join(scratch_.Path(), "rules.txt");
  testing_support::WriteFile(rules, "# b out\nexclude b.txt\n");
  SetWindowTextUtf8(Item(kEditRules), rules);
  Click(kButtonPreview);
  Pump();
  EXPECT_EQ(CountLinesStartingWith("Dry run: the plan holds 4 revisions and 0 tags of 4 file "
                                   "revisions with 8 bytes of content as the client reports it; "
                                   "the rules leave out 1 file revisions (rule 2: 1) and 0 labels"),
            1);
  EXPECT_EQ(LogLines().back(), "Dry run finished: the plan is above");
  EXPECT_EQ(CountLinesStartingWith("Writing SVN Revision "), 0);
  EXPECT_FALSE(platform::FileExists(OutputFile()));
  EXPECT_TRUE(boxes_.texts.empty());
  ExpectIdleControls();

  testing_support::WriteFile(rules, "exclude b.txt\nleave out *.obj\n");
  Click(kButtonPreview);
  Pump();
  ASSERT_EQ(boxes_.texts.size(), 1u);
  EXPECT_EQ(boxes_.texts[0], rules +
                                 ":2: unknown rule \"leave\" (the rules are exclude, include, "
                                 "move, exclude-label, include-label and lfs)");
  boxes_.texts.clear();
  EXPECT_EQ(LogLines().back(), "Dry run finished: the plan is above");  // no run cleared it
  ExpectIdleControls();
}

TEST_F(WindowTest, ListAuthorsWritesTheAuthorMapBesideTheOutputFile) {
  mappings_.Authors.LoadFromBytes("ann=Ann Smith\n");
  OpenForm();
  AddRoot("1");
  AddRoot("2");
  SetOutputFile(OutputFile());
  Click(kButtonListAuthors);
  Pump();
  const std::string authors = testing_support::Join(scratch_.Path(), "authors.txt");
  // The dialog may show the folder apart from the name; the file written says where it was.
  ASSERT_EQ(boxes_.offeredFileNames.size(), 1u);
  const std::string& offered = boxes_.offeredFileNames[0];
  EXPECT_EQ(offered.substr(offered.find_last_of('\\') + 1), "authors.txt") << offered;
  EXPECT_EQ(testing_support::ReadFile(authors),
            "\xEF\xBB\xBF"
            "ann=Ann Smith\nbob=bob\n");
  EXPECT_FALSE(platform::FileExists(OutputFile()));  // nothing converted
  EXPECT_EQ(LogLines().back(), "Author list written to " + authors);
  ExpectIdleControls();

  // Another name chosen in the dialog is where the list goes.
  const std::string chosen = testing_support::Join(scratch_.Path(), "team.txt");
  boxes_.fileNames.push_back(chosen);
  Click(kButtonListAuthors);
  Pump();
  EXPECT_EQ(testing_support::ReadFile(chosen), testing_support::ReadFile(authors));
}

// A list that cannot be written is said in the log, and the run fails.
TEST_F(WindowTest, AnAuthorListThatCannotBeWrittenFailsTheRun) {
  OpenForm();
  AddRoot("1");
  SetOutputFile(OutputFile());
  // Another program holds the chosen file open, sharing nothing.
  const std::string held = testing_support::Join(scratch_.Path(), "held.txt");
  testing_support::WriteFile(held, "");
  const HANDLE holder = CreateFileW(ToWide(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  boxes_.fileNames.push_back(held);
  boxes_.answers.push_back(IDYES);  // replace it
  Click(kButtonListAuthors);
  Pump();
  CloseHandle(holder);
  ASSERT_EQ(boxes_.texts.size(), 1u);  // the dialog's question whether to replace it
  boxes_.texts.clear();
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) {
                            return line.starts_with("cannot ") &&
                                   line.find("'" + held + "'") != std::string::npos;
                          }),
            1);
  EXPECT_EQ(lines.back(), "Writing SVN dump failed");
  EXPECT_EQ(form_->Controller().Outcome(), TRunOutcome::WritingFailed);
  ExpectIdleControls();
}

struct ContinueCase {
  const char* name;
  int answer;
  bool runs;
  bool continues;
};

// Start asks what to do with an output file that exists: continue the dump a stopped run
// left, write it anew, or not start.
TEST_F(WindowTest, AnExistingOutputAsksAndContinueFinishesTheStoppedDump) {
  OpenForm();
  AddRoot("1");
  AddRoot("2");
  const std::string reference = testing_support::Join(scratch_.Path(), "reference.svndump");
  SetOutputFile(reference);
  RunConversion();
  const std::string whole = testing_support::ReadFile(reference);
  ASSERT_EQ(CountOf(whole, "Revision-number: "), 6);

  const std::vector<ContinueCase> cases = {
      {"continue", IDYES, true, true},
      {"write anew", IDNO, true, false},
      {"cancel", IDCANCEL, false, false},
  };
  for (const ContinueCase& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(ToWide(OutputFile()).c_str());
    SetOutputFile(OutputFile());
    {
      ProgressHook hook(Item(kProgressBar1),
                        [&] { PostMessageW(Item(kButtonStart), BM_CLICK, 0, 0); });
      RunConversion();
    }
    ASSERT_EQ(LogLines().back(), "Conversion aborted");
    const std::string stopped = testing_support::ReadFile(OutputFile());
    ASSERT_LT(stopped.size(), whole.size());
    ASSERT_TRUE(boxes_.texts.empty());

    boxes_.answers.push_back(c.answer);
    RunConversion();
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_EQ(boxes_.texts[0], "The output file exists:\n\n" + OutputFile() +
                                   "\n\nContinue the dump in it where it stopped (Yes), or write "
                                   "it anew (No)?");
    boxes_.texts.clear();
    EXPECT_EQ(LogLines().back(),
              c.runs ? "Conversion finished successfully" : "Conversion aborted");
    EXPECT_EQ(CountLinesStartingWith("Continuing after revision "), c.continues ? 1 : 0);
    EXPECT_TRUE(testing_support::ReadFile(OutputFile()) == (c.runs ? whole : stopped));
    ExpectIdleControls();
  }
}

// A run with a state file writes it; the next Start asks whether to update from it, and in
// place of the question about the existing dump.
TEST_F(WindowTest, AStateFileIsWrittenAndTheNextStartAsksToUpdateFromIt) {
  OpenForm();
  ASSERT_NE(Item(kEditState), nullptr);
  ASSERT_NE(Item(kButtonState), nullptr);
  AddRoot("1");
  AddRoot("2");
  SetOutputFile(OutputFile());
  const std::string state = testing_support::Join(scratch_.Path(), "run.state");
  SetWindowTextUtf8(Item(kEditState), state);
  RunConversion();
  ASSERT_EQ(LogLines().back(), "Conversion finished successfully");
  EXPECT_TRUE(boxes_.texts.empty());
  ASSERT_TRUE(platform::FileExists(state));
  const std::string whole = testing_support::ReadFile(OutputFile());

  const std::vector<ContinueCase> cases = {
      {"update", IDYES, true, true},
      {"anew", IDNO, true, false},
      {"cancel", IDCANCEL, false, false},
  };
  for (const ContinueCase& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.answers.push_back(c.answer);
    RunConversion();
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_EQ(boxes_.texts[0], "The state file exists:\n\n" + state +
                                   "\n\nUpdate from it, writing only what is new (Yes), or "
                                   "convert everything anew and rewrite it (No)?");
    boxes_.texts.clear();
    EXPECT_EQ(LogLines().back(), "Conversion finished successfully");
    // Nothing is new: an update writes no revision; a run anew writes them all again.
    const std::string dump = testing_support::ReadFile(OutputFile());
    EXPECT_EQ(CountOf(dump, "Revision-number: "), c.continues ? 0 : 6);
    if (!c.runs) {
      EXPECT_TRUE(dump == whole);  // cancelled after the run anew: as that left it
    }
    EXPECT_TRUE(platform::FileExists(state));
    ExpectIdleControls();
  }
}

}  // namespace
