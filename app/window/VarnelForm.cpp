/*
 * Runs the main window: it creates the controls from fixed calls and the option table, lays them
 * out per DPI, turns window messages into calls on the controller, and serves as the view through
 * which the controller shows log, progress and state. WindowProc finds the form in the window's
 * user data and passes each message on inside a guard that shows exceptions in a message box.
 * Font, text widths and layout build on one another in that order. A run goes on inside a click
 * handler, so clicks and close requests can arrive while it is still on the stack, and many
 * handlers therefore ask Running first. AfterRun brings the buttons up to date and honours a close
 * request that had to wait.
 */
#include "app/window/VarnelForm.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/AuthorListFile.h"
#include "app/RunOptions.h"
#include "app/window/ControlIds.h"
#include "app/window/Dialogs.h"
#include "app/window/Dpi.h"
#include "app/window/WinText.h"
#include "model/base/RunLog.h"
#include "model/records/AuthorList.h"
#include "platform/Files.h"

namespace {

constexpr wchar_t kWindowClass[] = L"TVarnelForm";
constexpr wchar_t kApplicationTitle[] = L"Varnel";
// Start-up runs through the window procedure, so that its errors meet the one error display.
constexpr UINT kFormCreateMessage = WM_APP + 1;

constexpr const char* kRevisionText = "$Revision: 10 $";
constexpr const char* kDateText = "$Date: 2009-10-06 13:18:26 +0200 (Di, 06. Okt 2009) $";

// The index of an entry is also the radio button's index, its offset from kRadioItemQuiet and the
// value that RadioGroup1Click gets, so the order must not change on its own.
constexpr std::array<const wchar_t*, 4> kVerbosityItems = {L"0 - Quiet", L"1 - Normal",
                                                           L"2 - Debug", L"3 - Extensive"};
constexpr int kInitialVerbosityItem = 1;

// Runs `action` when the scope is left, also by an exception.
template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F action) : action_(std::move(action)) {}
  // Destructors are noexcept by default, so an exception that leaves the action ends the program.
  ~ScopeExit() { action_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F action_;
};

// DeferWindowPos returns null when it fails, and the whole batch is then lost. `positions` is
// passed by reference so that the null reaches the caller and the remaining moves are skipped.
void MoveControl(HDWP& positions, HWND control, const LayoutRect& rect) {
  if (positions) {
    positions = DeferWindowPos(positions, control, nullptr, rect.x, rect.y, rect.width, rect.height,
                               SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// RECT holds edges where LayoutRect holds a size: x 10, y 20, width 100, height 30 becomes 10, 20,
// 110, 50.
RECT ToRect(const LayoutRect& rect) { return RECT{rect.x, rect.y, rect.Right(), rect.Bottom()}; }

// UpdateActions comes through here after every batch of messages, and setting a state the control
// already has would cost needless work and could flicker.
void EnableIfChanged(HWND control, bool enabled) {
  if ((IsWindowEnabled(control) != FALSE) != enabled) EnableWindow(control, enabled);
}

// Has to run before another system call replaces the thread's last error.
std::string LastErrorText() { return std::to_string(GetLastError()); }

// What an option's edit box holds, as its option reads it: blanks around a value are no
// mistake in an edit box.
std::string EditValueText(const std::string& shown) {
  // Only spaces are cut, not tabs. "  90 " has its first other character at 2 and its last at 3,
  // so 3 + 1 - 2 = 2 characters are taken: "90". A box of nothing but spaces counts as empty,
  // which leaves the option at its default.
  const std::size_t first = shown.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return shown.substr(first, shown.find_last_not_of(' ') + 1 - first);
}

// An edit box's label: its caption and a colon.
std::wstring OptionLabelText(const TOptionControl& control) {
  return ToWide(std::string(control.Caption) + ":");
}

// The run option an entry of kOptionControls edits; the table names only options that exist.
const TOptionInfo& OptionOf(const TOptionControl& control) {
  const TOptionInfo* option = FindRunOption(control.Option);
  // A misspelt name in the table is a programming error. It surfaces when the control is created
  // or its value is read, not as a complaint about the user's input.
  if (!option) throw std::logic_error(std::string("No run option ") + control.Option);
  return *option;
}

// What a drop-down list shows, one per value of its option.
std::vector<std::string> ChoiceItems(const TOptionControl& control) {
  // The items must match ChoiceValues in number and order, because the selected index is the only
  // link between what is shown and the value that is passed on.
  if (control.List == nullptr) return ChoiceTexts(control.Items);
  std::vector<std::string> values;
  std::vector<std::string> items;
  control.List(values, items);
  return items;
}

// The values of a drop-down list's option, in the order of its items.
std::vector<std::string> ChoiceValues(const TOptionControl& control) {
  // Without a List function the values come from the option's own Choices, while the shown texts
  // come from the table's Items. A new value in one therefore needs a text at the same place in
  // the other.
  if (control.List == nullptr) return ChoiceTexts(OptionOf(control).Choices);
  std::vector<std::string> values;
  std::vector<std::string> items;
  control.List(values, items);
  return values;
}

// "authors.txt" in the folder of the output file, where the dump's other files are.
std::string DefaultAuthorListName(const std::string& outputFileName) {
  // Both kinds of slash end a folder: "C:\out/repo.dump" gives "C:\out/authors.txt". A name
  // without a folder gives plain "authors.txt".
  const std::size_t separator = outputFileName.find_last_of("\\/");
  const std::string folder =
      separator == std::string::npos ? std::string() : outputFileName.substr(0, separator + 1);
  return folder + "authors.txt";
}

// A drop-down list's list when open, and what its field draws around an item, at 96 DPI.
constexpr int kDropDownListHeight = 120;
// Taken off the height of the laid-out field to get the height of the item inside it, so that the
// closed list ends up as high as an edit box.
constexpr int kDropDownFieldFrame = 6;

// How often the caption shows the progress: often enough to follow, rarely enough to cost
// nothing against a revision.
constexpr auto kCaptionInterval = std::chrono::milliseconds(250);

}  // namespace

// --- creation and tear-down -------------------------------------------------------------

TVarnelForm::TVarnelForm(HINSTANCE instance, const TMappings& mappings)
    : instance_(instance), controller_(*this, mappings) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // The class is registered once per process, so a second form finds it and skips this. The failed
  // query may have touched the structure, so it is cleared before it is filled.
  if (!GetClassInfoExW(instance, kWindowClass, &windowClass)) {
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    // A system colour may stand in for a brush here, but the class structure expects its index
    // plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&windowClass)) {
      throw std::runtime_error("Cannot register the main window class: error " + LastErrorText());
    }
  }

  dpi_ = SystemDpi();
  const DWORD style = WS_OVERLAPPEDWINDOW;
  // The design size is that of the client area, so the frame and title bar are added around it.
  // The rectangle then starts at negative coordinates, and its width and height are the
  // differences of its edges.
  RECT frame{0, 0, ScaleForDpi(kDesignClientWidth, dpi_), ScaleForDpi(kDesignClientHeight, dpi_)};
  AdjustWindowRectForDpi(frame, style, 0, dpi_);
  // `this` travels as the creation parameter. WindowProc stores it at WM_NCCREATE and sets hwnd_
  // there, so hwnd_ is already valid when OnCreate makes the controls, before this call returns.
  if (!CreateWindowExW(0, kWindowClass, kApplicationTitle, style, CW_USEDEFAULT, CW_USEDEFAULT,
                       frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                       instance, this)) {
    throw std::runtime_error("Cannot create the main window: error " + LastErrorText());
  }
  // The window may have opened on a monitor whose DPI is not the system's.
  const int windowDpi = DpiForWindow(hwnd_);
  if (windowDpi != dpi_) {
    dpi_ = windowDpi;
    // ApplyFont also measures the texts anew. It must come before the resize below, whose WM_SIZE
    // lays out the controls with those widths.
    ApplyFont();
    RECT scaled{0, 0, ScaleForDpi(kDesignClientWidth, dpi_),
                ScaleForDpi(kDesignClientHeight, dpi_)};
    AdjustWindowRectForDpi(scaled, style, 0, dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, scaled.right - scaled.left, scaled.bottom - scaled.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Sent rather than posted, so FormCreate has run by the time the constructor returns. It comes
  // after the DPI correction, when the controls and their sizes are final.
  SendMessageW(hwnd_, kFormCreateMessage, 0, 0);
}

TVarnelForm::~TVarnelForm() {
  // Destroying the window sends WM_DESTROY, which calls the controller's FormDestroy. That happens
  // in the destructor's body, while the members still exist. WM_NCDESTROY sets hwnd_ to null, so a
  // window that is already gone is not destroyed again.
  if (hwnd_) DestroyWindow(hwnd_);
}

void TVarnelForm::Show(int showCommand) {
  ShowWindow(hwnd_, showCommand);
  UpdateWindow(hwnd_);
}

HWND TVarnelForm::CreateControl(const wchar_t* windowClass, const wchar_t* text, DWORD style,
                                int id, DWORD exStyle) {
  // Controls start with no size and at the origin; ApplyLayout places them later. The ID goes in
  // the menu parameter, as it does for every child window, and comes back in WM_COMMAND.
  HWND control = CreateWindowExW(
      exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
      hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  if (!control) {
    throw std::runtime_error("Cannot create control " + std::to_string(id) + ": error " +
                             LastErrorText());
  }
  return control;
}

LRESULT TVarnelForm::OnCreate() {
  // Creation order is tab order and Z order; the group boxes come last, beneath what they hold.
  for (int i = 0; i < 4; ++i) {
    // Only the first button starts a group, and the list box after the four starts the next one.
    // Arrow keys and the automatic unchecking thus stay within the four.
    radioItems_[i] = CreateControl(WC_BUTTONW, kVerbosityItems[i],
                                   BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0),
                                   kRadioItemQuiet + i);
  }
  // Setting the check by message sends no click, so RadioGroup1Click does not run and the
  // controller hears nothing of it.
  SendMessageW(radioItems_[kInitialVerbosityItem], BM_SETCHECK, BST_CHECKED, 0);
  listBoxRootIDs_ = CreateControl(
      WC_LISTBOXW, L"", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
      kListBoxRootIDs, WS_EX_CLIENTEDGE);
  buttonSelectRootID_ =
      CreateControl(WC_BUTTONW, L"Add RootID (Project or Folder)",
                    BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP, kButtonSelectRootID);
  buttonRemoveRootId_ =
      CreateControl(WC_BUTTONW, L"Remove selected RootID",
                    BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP | WS_DISABLED, kButtonRemoveRootId);
  // Every entry gets a Control, but only some kinds get a Label or a Button. The handles left null
  // tell the loops elsewhere what to skip.
  for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
    const TOptionControl& control = kOptionControls[i];
    switch (control.Kind) {
      case TOptionControlKind::Edit:
      case TOptionControlKind::File: {
        options_[i].Label = CreateControl(WC_STATICW, OptionLabelText(control).c_str(),
                                          SS_LEFT | SS_CENTERIMAGE, OptionLabelId(i));
        // Whether only digits can be typed follows from the option's own kind, not from the
        // control table, so a number option needs no extra mark there.
        const DWORD digitsOnly = OptionOf(control).Kind == TOptionKind::Number ? ES_NUMBER : 0;
        options_[i].Control = CreateControl(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP | digitsOnly,
                                            OptionControlId(i), WS_EX_CLIENTEDGE);
        if (control.Kind == TOptionControlKind::File) {
          options_[i].Button =
              CreateControl(WC_BUTTONW, L"...", BS_PUSHBUTTON | WS_TABSTOP, OptionButtonId(i));
        }
        break;
      }
      case TOptionControlKind::Check:
        options_[i].Control = CreateControl(WC_BUTTONW, ToWide(control.Caption).c_str(),
                                            BS_AUTOCHECKBOX | WS_TABSTOP, OptionControlId(i));
        break;
      case TOptionControlKind::Choice:
        options_[i].Label = CreateControl(WC_STATICW, OptionLabelText(control).c_str(),
                                          SS_LEFT | SS_CENTERIMAGE, OptionLabelId(i));
        options_[i].Control = CreateControl(
            WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, OptionControlId(i));
        // Items are added in table order and the list has no sort style, so an item's index is
        // also the index of its value in ChoiceValues.
        for (const std::string& item : ChoiceItems(control)) {
          SendMessageW(options_[i].Control, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(ToWide(item).c_str()));
        }
        // Selecting by message sends no CBN_SELCHANGE, so OptionChoiceChanged is not called while
        // later controls are still missing.
        SendMessageW(options_[i].Control, CB_SETCURSEL, 0, 0);  // the option's default
        break;
    }
  }
  buttonListAuthors_ = CreateControl(WC_BUTTONW, L"List authors...",
                                     BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, kButtonListAuthors);
  buttonPreview_ = CreateControl(WC_BUTTONW, L"Preview", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED,
                                 kButtonPreview);
  editTmpDir_ = CreateControl(WC_EDITW, L"EditTmpDir", ES_AUTOHSCROLL | WS_TABSTOP, kEditTmpDir,
                              WS_EX_CLIENTEDGE);
  buttonSelectTmpDir_ =
      CreateControl(WC_BUTTONW, L"Change", BS_PUSHBUTTON | WS_TABSTOP, kButtonSelectTmpDir);
  editOutputFilename_ = CreateControl(WC_EDITW, L"EditOutputFilename", ES_AUTOHSCROLL | WS_TABSTOP,
                                      kEditOutputFilename, WS_EX_CLIENTEDGE);
  buttonSelectOutputFile_ =
      CreateControl(WC_BUTTONW, L"Change", BS_PUSHBUTTON | WS_TABSTOP, kButtonSelectOutputFile);
  buttonStart_ =
      CreateControl(WC_BUTTONW, L"Start Conversion",
                    BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP | WS_DISABLED, kButtonStart);
  progressBar1_ = CreateControl(PROGRESS_CLASSW, L"", 0, kProgressBar1);
  memo1_.Create(hwnd_, instance_, kMemo1);
  radioGroup1_ = CreateControl(WC_BUTTONW, L"Verbosity", BS_GROUPBOX, kRadioGroup1);
  groupBoxRootID_ = CreateControl(WC_BUTTONW, L"TC Root IDs", BS_GROUPBOX, kGroupBoxRootID);
  groupBoxOptions_ = CreateControl(WC_BUTTONW, L"Options", BS_GROUPBOX, kGroupBoxOptions);
  groupBoxTempDir_ =
      CreateControl(WC_BUTTONW, L"Temporary Directory", BS_GROUPBOX, kGroupBoxTempDir);
  groupBoxOutputFile_ = CreateControl(WC_BUTTONW, L"Output File", BS_GROUPBOX, kGroupBoxOutputFile);
  // ApplyFont comes first because it measures the texts, and ComputeLayout needs their widths.
  // Both need every control to exist, group boxes included.
  ApplyFont();
  ApplyLayout();
  // What does not apply to the format shown first (Git's options with a dump) starts disabled.
  EnableOptionControls(true);
  return 0;
}

void TVarnelForm::FormCreate() {
  // Extends the caption the window was created with, so this must run once only; a second call
  // would append the texts again.
  SetWindowTextUtf8(hwnd_, GetWindowTextUtf8(hwnd_) + " " + kRevisionText + " " + kDateText);
  controller_.FormCreate();
}

LRESULT TVarnelForm::OnClose() {
  // A run returns to the message loop first; the request is repeated when it has.
  if (controller_.Running()) {
    closeRequested_ = true;
    return 0;
  }
  // The window itself is destroyed at program end, after the client's second library is gone.
  ShowWindow(hwnd_, SW_HIDE);
  // Hiding and quitting leave hwnd_ valid. RunMessageLoop returns, and the window is destroyed
  // later by the destructor.
  PostQuitMessage(0);
  return 0;
}

LRESULT TVarnelForm::OnDestroy() {
  FormDestroy();
  return 0;
}

void TVarnelForm::FormDestroy() { controller_.FormDestroy(); }

// --- messages ---------------------------------------------------------------------------

LRESULT CALLBACK TVarnelForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form =
        static_cast<TVarnelForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->hwnd_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TVarnelForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE. No form is known
  // then, so they get the default handling.
  if (!form) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // This is the last message the window gets. Clearing both links keeps later calls from
    // reaching a form through a dead window, or a dead window through the form.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    form->hwnd_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return form->Guarded([&] { return form->HandleMessage(message, wParam, lParam); });
}

template <typename F>
LRESULT TVarnelForm::Guarded(F&& handler) {
  try {
    // Exceptions must not pass through the system code that called the window procedure. One that
    // arrives here is shown, and the message then counts as answered with 0.
    return handler();
  } catch (const std::exception& error) {
    ShowError(error.what());
  } catch (...) {
    ShowError("Unknown error");
  }
  return 0;
}

void TVarnelForm::ShowError(const std::string& message) {
  MessageBoxW(hwnd_, ToWide(message).c_str(), kApplicationTitle, MB_OK | MB_ICONERROR);
}

LRESULT TVarnelForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // clang-format off
  switch (message) {
    case WM_CREATE:         return OnCreate();
    case kFormCreateMessage: FormCreate(); return 0;
    case WM_COMMAND:        return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_NOTIFY:         return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CONTEXTMENU:    return OnContextMenu(reinterpret_cast<HWND>(wParam), lParam);
    case WM_SIZE:           return OnSize();
    case WM_ERASEBKGND:     return OnEraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_PAINT:          return OnPaint();
    case WM_DPICHANGED:     return OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    case WM_CLOSE:          return OnClose();
    case WM_DESTROY:        return OnDestroy();
    default:                return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
  // clang-format on
}

LRESULT TVarnelForm::OnCommand(int id, int code, HWND control) {
  // The list box is picked out by ID before codes are compared, because LBN_SELCHANGE and
  // CBN_SELCHANGE are the same number.
  if (id == kListBoxRootIDs) {
    if (code == LBN_SELCHANGE) UpdateActions();
    return 0;
  }
  if (code == CBN_SELCHANGE) {
    for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
      const bool choice = kOptionControls[i].Kind == TOptionControlKind::Choice;
      if (choice && id == OptionControlId(i)) OptionChoiceChanged(i);
    }
    return 0;
  }
  // Menu commands arrive with code 0, the same as BN_CLICKED. A disabled control is not
  // clicked, whatever message says so.
  if (code != BN_CLICKED || (control && !IsWindowEnabled(control))) return 0;
  for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
    // Entry 6 of the table, the audit file, has control 318, label 319 and button 320. The test of
    // the handle limits this to entries that really have a browse button.
    if (id == OptionButtonId(i) && options_[i].Button) OptionBrowseClick(i);
  }
  // clang-format off
  switch (id) {
    case kButtonStart:            ActionStartConversionExecute(); break;
    case kButtonSelectRootID:     ButtonSelectRootIDClick(); break;
    case kButtonRemoveRootId:     ActionRemoveRootIDExecute(); break;
    case kButtonSelectTmpDir:     ButtonSelectTmpDirClick(); break;
    case kButtonSelectOutputFile: ButtonSelectOutputFileClick(); break;
    case kButtonListAuthors:      ButtonListAuthorsClick(); break;
    case kButtonPreview:          ButtonPreviewClick(); break;
    case kRadioItemQuiet:         RadioGroup1Click(0); break;
    case kRadioItemNormal:        RadioGroup1Click(1); break;
    case kRadioItemDebug:         RadioGroup1Click(2); break;
    case kRadioItemExtensive:     RadioGroup1Click(3); break;
    case kCommandCopyLog:         memo1_.CopySelection(); break;
    case kCommandSelectAllLog:    memo1_.SelectAll(); break;
    default:                      break;
  }
  // clang-format on
  return 0;
}

LRESULT TVarnelForm::OnNotify(const NMHDR& header) {
  // What the log pane does not handle falls through to the default handling, like notifications
  // from other controls.
  if (header.hwndFrom == memo1_.Handle() && memo1_.HandleNotify(header)) return 0;
  return DefWindowProcW(hwnd_, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT TVarnelForm::OnContextMenu(HWND target, LPARAM position) {
  if (target != memo1_.Handle()) {
    return DefWindowProcW(hwnd_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), position);
  }
  // The casts to short keep the sign: on a monitor left of or above the main one, coordinates are
  // negative. When the menu is called by keyboard, both halves arrive as -1.
  memo1_.ShowContextMenu(
      hwnd_, POINT{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))});
  return 0;
}

// --- layout and painting ----------------------------------------------------------------

void TVarnelForm::ApplyFont() {
  // A negative height asks for the height of the characters without the internal leading. The
  // design's 11 gives -11 at 96 DPI and -22 at 192.
  font_.reset(CreateFontW(-ScaleForDpi(kDesignFontHeight, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                          FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
  const auto font = reinterpret_cast<WPARAM>(font_.get());
  for (HWND control = GetWindow(hwnd_, GW_CHILD); control;
       control = GetWindow(control, GW_HWNDNEXT)) {
    if (control != memo1_.Handle()) SendMessageW(control, WM_SETFONT, font, TRUE);
  }
  memo1_.SetFont(font_.get());
  SendMessageW(listBoxRootIDs_, LB_SETITEMHEIGHT, 0,
               MAKELPARAM(ScaleForDpi(kDesignListItemHeight, dpi_), 0));
  // Text widths hold for one font at one DPI only, so they are measured again with each new font.
  // Callers lay out the window afterwards.
  MeasureTexts();
}

void TVarnelForm::MeasureTexts() {
  // The font is given to the device context because a window's context does not take up the font
  // that its controls use.
  WindowDC dc(hwnd_, font_.get());
  const auto width = [&](const std::string& utf8) {
    const std::wstring text = ToWide(utf8);
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  for (std::size_t i = 0; i < radioItems_.size(); ++i) {
    textWidths_.RadioItems[i] = width(GetWindowTextUtf8(radioItems_[i]));
  }
  // Starts every width at zero again. Otherwise the maximum below would keep the widths of a
  // larger font after a move to a lower DPI.
  textWidths_.Options.assign(kOptionControls.size(), {});
  for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
    // The text is read back from the label, colon included, or from the control itself for a check
    // box, which has no label.
    textWidths_.Options[i].Caption =
        width(GetWindowTextUtf8(options_[i].Label ? options_[i].Label : options_[i].Control));
    if (kOptionControls[i].Kind == TOptionControlKind::Choice) {
      // Measured from the table's items, not from the control. The selected item alone would not
      // do, since the field must fit whichever one is chosen.
      for (const std::string& item : ChoiceItems(kOptionControls[i])) {
        textWidths_.Options[i].Widest = std::max(textWidths_.Options[i].Widest, width(item));
      }
    }
  }
}

void TVarnelForm::ApplyLayout() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  // The result is kept in layout_ because OnPaint draws the panel bevels from it between layouts.
  layout_ =
      ComputeLayout(client.right - client.left, client.bottom - client.top, dpi_, textWidths_);
  const FormLayout& l = layout_;
  // All moves are collected and carried out together, so the controls do not visibly move one by
  // one. The 25 is only a starting size, and the batch grows when more controls are added.
  HDWP positions = BeginDeferWindowPos(25);
  for (int i = 0; i < 4; ++i) MoveControl(positions, radioItems_[i], l.RadioItems[i]);
  MoveControl(positions, radioGroup1_, l.RadioGroup1);
  MoveControl(positions, buttonStart_, l.ButtonStart);
  MoveControl(positions, groupBoxRootID_, l.GroupBoxRootID);
  MoveControl(positions, listBoxRootIDs_, l.ListBoxRootIDs);
  MoveControl(positions, buttonSelectRootID_, l.ButtonSelectRootID);
  MoveControl(positions, buttonRemoveRootId_, l.ButtonRemoveRootId);
  MoveControl(positions, groupBoxOptions_, l.GroupBoxOptions);
  for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
    if (options_[i].Label) MoveControl(positions, options_[i].Label, l.Options[i].Label);
    if (options_[i].Button) MoveControl(positions, options_[i].Button, l.Options[i].Button);
    if (kOptionControls[i].Kind == TOptionControlKind::Choice) {
      // A drop-down list's height is its list's when open; its field is as high as an edit.
      LayoutRect opened = l.Options[i].Control;
      // Changes the copy only. At 192 DPI the control is made 240 pixels higher than its field,
      // which is the room for the open list.
      opened.height += ScaleForDpi(kDropDownListHeight, dpi_);
      MoveControl(positions, options_[i].Control, opened);
      // Item -1 stands for the closed field, not for an entry of the list. At 96 DPI a field laid
      // out 21 pixels high gets an item height of 15.
      SendMessageW(options_[i].Control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                   l.Options[i].Control.height - ScaleForDpi(kDropDownFieldFrame, dpi_));
    } else {
      MoveControl(positions, options_[i].Control, l.Options[i].Control);
    }
  }
  MoveControl(positions, buttonListAuthors_, l.ButtonListAuthors);
  MoveControl(positions, buttonPreview_, l.ButtonPreview);
  MoveControl(positions, groupBoxTempDir_, l.GroupBoxTempDir);
  MoveControl(positions, editTmpDir_, l.EditTmpDir);
  MoveControl(positions, buttonSelectTmpDir_, l.ButtonSelectTmpDir);
  MoveControl(positions, groupBoxOutputFile_, l.GroupBoxOutputFile);
  MoveControl(positions, editOutputFilename_, l.EditOutputFilename);
  MoveControl(positions, buttonSelectOutputFile_, l.ButtonSelectOutputFile);
  MoveControl(positions, progressBar1_, l.ProgressBar1);
  MoveControl(positions, memo1_.Handle(), l.Memo1);
  // The batch is null when one of the moves failed, and there is nothing to carry out then.
  if (positions) EndDeferWindowPos(positions);
  memo1_.Fit();
  // The bevels and the background between the controls belong to the window and move with the
  // layout, so everything is drawn anew, not just the controls that moved.
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT TVarnelForm::OnSize() {
  // A minimized window has no useful client area to lay out. The list box handle is null until
  // OnCreate has made it, so sizes that arrive earlier are ignored.
  if (!IsIconic(hwnd_) && listBoxRootIDs_) ApplyLayout();
  return 0;
}

LRESULT TVarnelForm::OnEraseBackground(HDC dc) {
  // Controls paint themselves; group boxes leave their inside to the window.
  const int saved = SaveDC(dc);
  for (HWND control = GetWindow(hwnd_, GW_CHILD); control;
       control = GetWindow(control, GW_HWNDNEXT)) {
    const bool groupBox = control == radioGroup1_ || control == groupBoxRootID_ ||
                          control == groupBoxOptions_ || control == groupBoxTempDir_ ||
                          control == groupBoxOutputFile_;
    // Group boxes stay in the area to fill because they do not paint their own inside. A hidden
    // control paints nothing, so its place must be filled too.
    if (groupBox || !IsWindowVisible(control)) continue;
    RECT rect{};
    GetWindowRect(control, &rect);
    // GetWindowRect gives screen coordinates while clipping here works in client coordinates. The
    // rectangle is converted as two points.
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&rect), 2);
    ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  }
  RECT client{};
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  // Removes the exclusions, since the same device context may be used for drawing after this. The
  // returned 1 says that the background is done.
  RestoreDC(dc, saved);
  return 1;
}

LRESULT TVarnelForm::OnPaint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd_, &paint);
  // The bevels are drawn from the last layout. ApplyLayout invalidates the window each time it
  // replaces that layout, so the two stay in step.
  RECT panel2 = ToRect(layout_.Panel2);
  RECT panel1 = ToRect(layout_.Panel1);
  DrawEdge(dc, &panel2, BDR_RAISEDOUTER, BF_RECT);
  DrawEdge(dc, &panel1, BDR_RAISEDOUTER, BF_RECT);
  EndPaint(hwnd_, &paint);
  return 0;
}

LRESULT TVarnelForm::OnDpiChanged(int dpi, const RECT& suggested) {
  // Font, measuring and layout all read dpi_, so it is set before any of them runs.
  dpi_ = dpi;
  ApplyFont();
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The new size usually brings a WM_SIZE that has laid out the window already, but none comes
  // when the suggested size equals the present one, and the DPI has changed even so.
  ApplyLayout();
  return 0;
}

// --- the handlers of the form -----------------------------------------------------------

void TVarnelForm::ButtonSelectRootIDClick() {
  controller_.ButtonSelectRootIDClick();
  // Adding a root can make other buttons available, so they are brought up to date at once and not
  // only when the loop is idle.
  UpdateActions();
}

bool TVarnelForm::ActionRemoveRootIDUpdate() {
  const LRESULT selected = SendMessageW(listBoxRootIDs_, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL gives LB_ERR when nothing is selected. The controller learns only whether there
  // is a selection and decides the rest.
  return controller_.ActionRemoveRootIDUpdate(selected != LB_ERR);
}

void TVarnelForm::ActionRemoveRootIDExecute() {
  // Asked again at the click, because the button's state dates from the last update.
  if (!ActionRemoveRootIDUpdate()) return;
  const LRESULT selected = SendMessageW(listBoxRootIDs_, LB_GETCURSEL, 0, 0);
  // The selected position serves as the controller's root index. This holds because RootsChanged
  // fills the unsorted list in the order of RootTexts.
  controller_.ActionRemoveRootIDExecute(static_cast<std::size_t>(selected));
  UpdateActions();
}

bool TVarnelForm::ActionStartConversionUpdate() {
  return controller_.ActionStartConversionUpdate();
}

void TVarnelForm::AfterRun() {
  // However the run ended, a close request made during it is honoured now.
  UpdateActions();
  // A click that asks a run to stop also ends here while that run is still on the stack. Running
  // is then true, and the request waits for the AfterRun of the run itself. WM_CLOSE is posted,
  // not called, so that the handler returns first.
  if (closeRequested_ && !controller_.Running()) {
    closeRequested_ = false;
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  }
}

bool TVarnelForm::TakeOptionsAndRules(bool ask) {
  // The radio group holds the verbosity at all times; taking the options keeps it.
  std::vector<TOptionText> given = {
      {FindRunOption("--verbosity"), std::to_string(controller_.Verbosity())}};
  // Collects what the window shows as option name and text, much as a command line would give it,
  // and lets the controller judge the whole. False means the run must not start; a refusal has
  // been shown by then, while a cancelled question needs no message.
  for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
    const TOptionControl& control = kOptionControls[i];
    HWND window = options_[i].Control;
    // What the format shown refuses is left out, not refused: the user cannot change it.
    if (!OptionControlApplies(i)) continue;
    switch (control.Kind) {
      case TOptionControlKind::Edit:
      case TOptionControlKind::File:
        // An empty box leaves the option at its default.
        if (std::string text = EditValueText(GetWindowTextUtf8(window)); !text.empty()) {
          given.push_back({&OptionOf(control), std::move(text)});
        }
        break;
      case TOptionControlKind::Check:
        if (SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED) {
          // A check box option takes no value, so its presence is what counts. An unchecked box
          // adds nothing.
          given.push_back({&OptionOf(control), ""});
        }
        break;
      case TOptionControlKind::Choice:
        // Unlike an empty edit box, a drop-down list always gives its value, even when it is the
        // default.
        given.push_back({&OptionOf(control), ChosenValue(i)});
        break;
    }
  }
  if (const std::optional<TOptionText> bad = controller_.TakeRunOptions(given)) {
    const std::size_t i = OptionControlIndex(bad->Option->Name);
    // An option outside the table, such as the verbosity, has no control to point at, so a bad
    // value there is an error of the program.
    if (i == kOptionControls.size()) throw std::logic_error(OptionErrorText(*bad));
    // Quotes the box as it stands, with the blanks that EditValueText cut, so that the user
    // recognises the entry. The focus then goes to that control.
    ShowError(EditErrorText(kOptionControls[i].Caption, *bad->Option,
                            GetWindowTextUtf8(options_[i].Control)));
    SetFocus(options_[i].Control);
    return false;
  }
  // Comes after the single values have been accepted, because this refusal concerns the options
  // that the controller now holds.
  if (const std::string refusal = controller_.OptionsRefusal(); !refusal.empty()) {
    ShowError(refusal);
    return false;
  }
  // Read before the run, as the command line reads it: a rule that cannot be used is said
  // before anything is loaded.
  if (const std::string refusal = controller_.ReadRules(); !refusal.empty()) {
    ShowError(refusal);
    return false;
  }
  // A preview passes false and skips the question about continuing or updating. Its options and
  // rules are checked the same way.
  if (!ask) return true;

  const TStartQuestion asked = controller_.StartQuestion();
  std::string question;
  switch (asked) {
    case TStartQuestion::None:
      return true;
    case TStartQuestion::Resume:
      question = "The output file exists:\n\n" + OutputFileName() +
                 "\n\nContinue the dump in it where it stopped (Yes), or write it anew (No)?";
      break;
    case TStartQuestion::Update:
      // State is read without a test, so the controller may ask Update only when a state file is
      // set.
      question = "The state file exists:\n\n" + *controller_.Options().State +
                 "\n\nUpdate from it, writing only what is new (Yes), or convert everything "
                 "anew and rewrite it (No)?";
      break;
  }
  switch (MessageBoxW(hwnd_, ToWide(question).c_str(), kApplicationTitle,
                      MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      // Only a Yes is reported. After a No the controller keeps what it had and the run starts
      // anew. Cancel, or closing the box, stops the start, though the options taken above stay
      // with the controller.
      controller_.AcceptStartQuestion(asked);
      return true;
    case IDNO:
      return true;
    default:
      return false;
  }
}

void TVarnelForm::ActionStartConversionExecute() {
  if (!ActionStartConversionUpdate()) return;
  // A click during a run asks it to stop; the options belong to the next run.
  if (!controller_.Running() && !TakeOptionsAndRules(true)) return;
  // Set up only after the options are accepted, so a refused start skips AfterRun. From here on it
  // runs even when the run ends with an exception.
  ScopeExit afterRun([this] { AfterRun(); });
  controller_.ActionStartConversionExecute();
}

void TVarnelForm::ButtonSelectTmpDirClick() {
  const auto folder = BrowseForTemporaryDirectory(hwnd_, GetWindowTextUtf8(editTmpDir_));
  if (!folder) return;
  controller_.SetTempDir(*folder);
  // Shows the folder as the controller holds it after the change, not as the dialog returned it.
  SetTempDirText(controller_.TempDir());
}

void TVarnelForm::ButtonSelectOutputFileClick() {
  const auto fileName = AskOutputFileName(hwnd_, OutputFileName());
  if (fileName) SetOutputFileName(*fileName);
}

std::string TVarnelForm::ChosenValue(std::size_t option) const {
  const LRESULT chosen = SendMessageW(options_[option].Control, CB_GETCURSEL, 0, 0);
  const std::vector<std::string> values = ChoiceValues(kOptionControls[option]);
  // No selection counts as the first item, the default. Item 1 of the format list, "Git
  // fast-import", gives the second value of --format. `at` throws when values and items differ in
  // number, so a wrong value is never passed on.
  return values.at(chosen == CB_ERR ? 0 : static_cast<std::size_t>(chosen));
}

void TVarnelForm::OptionChoiceChanged(std::size_t option) {
  controller_.OptionShown({&OptionOf(kOptionControls[option]), ChosenValue(option)});
  // One choice can decide whether other options apply, so all of them are checked again. During a
  // run they stay disabled.
  EnableOptionControls(!controller_.Running());
}

bool TVarnelForm::OptionControlApplies(std::size_t option) const {
  std::vector<TOptionText> shown;
  for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
    if (kOptionControls[i].Kind == TOptionControlKind::Choice) {
      // Every drop-down list is included, also the one being asked about, since the answer depends
      // on the choices shown together. Edits and check boxes have no say in it.
      shown.push_back({&OptionOf(kOptionControls[i]), ChosenValue(i)});
    }
  }
  return OptionApplies(OptionOf(kOptionControls[option]), shown);
}

void TVarnelForm::EnableOptionControls(bool enabled) {
  for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
    // Two conditions must hold: no run is using the options, and the option applies to the choices
    // shown. A browse button follows its edit box, while labels keep their state.
    const bool applies = enabled && OptionControlApplies(i);
    EnableIfChanged(options_[i].Control, applies);
    if (options_[i].Button) EnableIfChanged(options_[i].Button, applies);
  }
}

void TVarnelForm::OptionBrowseClick(std::size_t option) {
  HWND edit = options_[option].Control;
  const std::string shown = GetWindowTextUtf8(edit);
  // For a file that a later run reads back, choosing an existing one is normal, so a different
  // dialog is used than for a file that is only written.
  const auto fileName = kOptionControls[option].Reread ? AskRereadFileName(hwnd_, shown)
                                                       : AskOutputFileName(hwnd_, shown);
  if (fileName) SetWindowTextUtf8(edit, *fileName);
}

void TVarnelForm::ButtonListAuthorsClick() {
  // Running is tested separately because ActionStartConversionUpdate alone does not rule out a
  // run; the start button stays in use then, to stop it.
  if (controller_.Running() || !ActionStartConversionUpdate()) return;
  const auto fileName = AskAuthorListFileName(hwnd_, DefaultAuthorListName(OutputFileName()));
  if (!fileName) return;
  ScopeExit afterRun([this] { AfterRun(); });
  std::vector<TAuthorEntry> authors;
  // A list that cannot be written fails the run, which says why in the log.
  controller_.ActionListAuthorsExecute(authors, [&](const std::vector<TAuthorEntry>& list) {
    return WriteAuthorList(list, *fileName);
  });
  // After a failed or aborted run there is no complete list to sum up, so nothing more is logged.
  // AfterRun still follows.
  if (controller_.Outcome() != TRunOutcome::Finished) return;
  for (const std::string& line : AuthorSummaryLines(authors)) LogLine(controller_.Data(), 1, line);
  LogLine(controller_.Data(), 1, "Author list written to " + *fileName);
}

void TVarnelForm::ButtonPreviewClick() {
  if (controller_.Running() || !ActionStartConversionUpdate()) return;
  // Taken before AfterRun is set up, as with a conversion, so options that are refused end the
  // click without any run.
  if (!TakeOptionsAndRules(false)) return;
  ScopeExit afterRun([this] { AfterRun(); });
  controller_.ActionPreviewExecute();
}

void TVarnelForm::RadioGroup1Click(int itemIndex) { controller_.RadioGroup1Click(itemIndex); }

void TVarnelForm::UpdateActions() {
  // An abort request disables the start button until the run has returned.
  const bool abortRequested = controller_.Running() && controller_.Data().Aborted;
  // The button both starts and stops, so it stays enabled during a run until a stop has been asked
  // for. The list and preview buttons below are off for the whole run.
  EnableIfChanged(buttonStart_, ActionStartConversionUpdate() && !abortRequested);
  EnableIfChanged(buttonRemoveRootId_, ActionRemoveRootIDUpdate());
  EnableIfChanged(buttonListAuthors_, ActionStartConversionUpdate() && !controller_.Running());
  EnableIfChanged(buttonPreview_, ActionStartConversionUpdate() && !controller_.Running());
}

// --- message pumping --------------------------------------------------------------------

void TVarnelForm::Dispatch(MSG& message) {
  // Handles Tab, arrow keys and the like. A true result means the message has been dealt with
  // completely, and dispatching it again would handle it twice. hwnd_ is null once the window is
  // destroyed.
  if (hwnd_ && IsDialogMessageW(hwnd_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void TVarnelForm::Idle() {
  // This runs outside the window procedure, so it needs a guard of its own; an exception would
  // otherwise leave the message loop and end the program.
  Guarded([this] {
    UpdateActions();
    memo1_.Flush();
    return LRESULT{0};
  });
}

void TVarnelForm::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // The quit message must not be swallowed here, or RunMessageLoop would never end after the run
    // returns.
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that owns it
      break;
    }
    Dispatch(message);
  }
  Guarded([this] {
    UpdateActions();
    // Limited in rate, unlike the full Flush of Idle, because a run can come through here very
    // often and each update makes the pane repaint.
    memo1_.FlushIfDue();
    return LRESULT{0};
  });
}

int RunMessageLoop(TVarnelForm& form) {
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      form.Dispatch(message);
    }
    // Reached only when the queue is empty, so buttons and log are updated once per batch of
    // messages. WaitMessage then sleeps until a new one arrives instead of spinning.
    form.Idle();
    WaitMessage();
  }
}

// --- the view ---------------------------------------------------------------------------

void TVarnelForm::AppendLogLine(const std::string& line) { memo1_.Append(line); }

void TVarnelForm::ClearLog() { memo1_.Clear(); }

void TVarnelForm::SetProgressMaximum(std::int32_t maximum) {
  progressMaximum_ = maximum;
  // No position gives step -1, so the first one, even 0, is always sent to the bar. The caption's
  // time is set back to the clock's start for the same reason.
  shownProgressStep_ = -1;
  progressClock_.Start(maximum);
  captionShownAt_ = {};
  SendMessageW(progressBar1_, PBM_SETRANGE32, 0, maximum);
}

// With a maximum of 50000, positions 0 to 49 are all step 0, and 50 is step 1, so the bar moves
// once per 50 positions. The product is taken in 64 bits because position * 1000 leaves the 32-bit
// range above 2147483. A maximum of 0 skips the division, and each position is its own step.
void TVarnelForm::SetProgressPosition(std::int32_t position) {
  // Each move repaints the bar; a thousand steps look smooth on any screen and keep a long
  // run from spending its time painting.
  const std::int64_t step =
      progressMaximum_ > 0 ? std::int64_t{position} * 1000 / progressMaximum_ : position;
  const auto now = std::chrono::steady_clock::now();
  // captionBeforeRun_ is set only while the run controls are disabled, so the caption is left
  // alone at other times. The new text is built from the saved caption, so progress texts do not
  // pile up.
  if (captionBeforeRun_ && now - captionShownAt_ >= kCaptionInterval) {
    captionShownAt_ = now;
    SetWindowTextUtf8(hwnd_, progressClock_.Text(position, now) + " - " + *captionBeforeRun_);
  }
  // The last position always goes through, so the bar ends up full even when its step was shown
  // before.
  if (step == shownProgressStep_ && position != progressMaximum_) return;
  shownProgressStep_ = step;
  SendMessageW(progressBar1_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void TVarnelForm::SetStartButton(const std::string& caption, bool enabled) {
  SetWindowTextUtf8(buttonStart_, caption);
  EnableWindow(buttonStart_, enabled);
}

void TVarnelForm::SetRunControlsEnabled(bool enabled) {
  EnableWindow(buttonSelectOutputFile_, enabled);
  EnableWindow(buttonSelectRootID_, enabled);
  EnableWindow(listBoxRootIDs_, enabled);
  EnableWindow(editOutputFilename_, enabled);
  // Not a plain switch for each control: when the run ends, options that do not apply to the
  // chosen format stay disabled.
  EnableOptionControls(enabled);
  EnableWindow(buttonListAuthors_, enabled && ActionStartConversionUpdate());
  EnableWindow(buttonPreview_, enabled && ActionStartConversionUpdate());
  // The run's progress shows in the caption until the run ends.
  if (!enabled) {
    // Calls must alternate. A second disabling before the next enabling would save a caption that
    // already holds progress. Enabling without a saved caption leaves the title as it is.
    captionBeforeRun_ = GetWindowTextUtf8(hwnd_);
  } else if (captionBeforeRun_) {
    SetWindowTextUtf8(hwnd_, *captionBeforeRun_);
    captionBeforeRun_.reset();
  }
}

std::string TVarnelForm::OutputFileName() const { return GetWindowTextUtf8(editOutputFilename_); }

void TVarnelForm::SetOutputFileName(const std::string& name) {
  SetWindowTextUtf8(editOutputFilename_, name);
}

void TVarnelForm::SetTempDirText(const std::string& dir) { SetWindowTextUtf8(editTmpDir_, dir); }

void TVarnelForm::RootsChanged() {
  // Redrawing is off while the list is emptied and refilled, which avoids flicker with many roots.
  SendMessageW(listBoxRootIDs_, WM_SETREDRAW, FALSE, 0);
  // Also drops the selection, so callers update the actions afterwards, or the next idle pass
  // does, to disable the remove button.
  SendMessageW(listBoxRootIDs_, LB_RESETCONTENT, 0, 0);
  for (const std::string& text : controller_.RootTexts()) {
    // The list box copies the string, so the temporary wide text may go after each call.
    SendMessageW(listBoxRootIDs_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(text).c_str()));
  }
  SendMessageW(listBoxRootIDs_, WM_SETREDRAW, TRUE, 0);
  // Turning redrawing on again does not repaint what changed in the meantime, so the list is
  // invalidated as a whole.
  InvalidateRect(listBoxRootIDs_, nullptr, TRUE);
}
