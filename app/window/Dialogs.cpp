/*
 * Asks the user for a folder or a file name through the system's modal dialogs and converts the
 * text between the program's strings and wide characters on the way in and out. The folder browser
 * is positioned and preselected from a callback while it opens. The file-name questions share one
 * helper and differ only in filter, default extension and overwrite prompt.
 */
#include "app/window/Dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "app/window/WinHandles.h"
#include "app/window/WinText.h"
#include "platform/Files.h"

namespace {

// Lives on the stack of BrowseForTemporaryDirectory; the callback may point to it because the
// browser returns only after it has closed.
struct BrowseContext {
  HWND owner;
  std::wstring initialFolder;  // empty: nothing preselected
};

void CenterOnMonitorOf(HWND dialog, HWND owner) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  RECT rect{};
  GetWindowRect(dialog, &rect);
  const RECT& work = monitor.rcWork;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Adding work.left and work.top matters on a second monitor, whose origin is not 0. With a work
  // area from 1920 to 3840 and a dialog 400 wide, x is 1920 + 760 = 2680. A dialog larger than the
  // work area starts at its corner instead of above or left of it.
  const int x = work.left + std::max(0L, (work.right - work.left - width) / 2);
  const int y = work.top + std::max(0L, (work.bottom - work.top - height) / 2);
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  // The dialog's window exists only from this message on, so it can be neither moved nor given a
  // selection earlier.
  if (message == BFFM_INITIALIZED) {
    const auto* context = reinterpret_cast<const BrowseContext*>(data);
    CenterOnMonitorOf(dialog, context->owner);
    if (!context->initialFolder.empty()) {
      // TRUE says that the last argument is a path text; FALSE would mean an item ID list.
      SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE,
                   reinterpret_cast<LPARAM>(context->initialFolder.c_str()));
    }
  }
  return 0;
}

}  // namespace

std::optional<std::string> BrowseForTemporaryDirectory(HWND owner,
                                                       const std::string& initialFolder) {
  BrowseContext context{owner, {}};
  if (!initialFolder.empty() && platform::DirectoryExists(initialFolder)) {
    context.initialFolder = ToWide(initialFolder);
  }
  const std::wstring title = L"Select a temporary directory";
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.pidlRoot = nullptr;  // the desktop
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS | BIF_NONEWFOLDERBUTTON;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(&context);
  // The shell passes ownership of the item ID list to the caller, so the holder has to cover both
  // returns below.
  UniqueCoTaskMem<ITEMIDLIST> chosen(SHBrowseForFolderW(&info));
  if (!chosen) return std::nullopt;
  std::vector<wchar_t> path(32768, L'\0');
  if (!SHGetPathFromIDListEx(chosen.get(), path.data(), static_cast<DWORD>(path.size()),
                             GPFIDL_DEFAULT)) {
    return std::nullopt;
  }
  return FromWide(path.data());
}

namespace {

// `overwrite` is either the prompt flag or 0, which lets an existing file be picked without a
// question.
std::optional<std::string> AskSaveFileName(HWND owner, const std::string& fileName,
                                           const wchar_t* filter, const wchar_t* defaultExtension,
                                           DWORD overwrite = OFN_OVERWRITEPROMPT) {
  std::vector<wchar_t> buffer(32768, L'\0');
  const std::wstring initial = ToWide(fileName);
  // The buffer carries the initial name in and the chosen path out. At most 32767 characters are
  // copied, so the last zero stays as the terminator.
  std::copy_n(initial.begin(), std::min(initial.size(), buffer.size() - 1), buffer.begin());
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter;
  dialog.lpstrDefExt = defaultExtension;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.Flags = overwrite | OFN_HIDEREADONLY | OFN_SHAREAWARE | OFN_ENABLESIZING | OFN_EXPLORER;
  // Zero stands for a cancelled dialog as well as a failed one; callers get nullopt for both.
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  return FromWide(buffer.data());
}

}  // namespace

std::optional<std::string> AskOutputFileName(HWND owner, const std::string& fileName) {
  return AskSaveFileName(owner, fileName, nullptr, nullptr);
}

std::optional<std::string> AskRereadFileName(HWND owner, const std::string& fileName) {
  return AskSaveFileName(owner, fileName, nullptr, nullptr, 0);
}

std::optional<std::string> AskAuthorListFileName(HWND owner, const std::string& fileName) {
  // The filter is a list of label and pattern pairs, each text ended by a zero and the list by one
  // more, which the literal's own terminator supplies.
  return AskSaveFileName(owner, fileName, L"Text files (*.txt)\0*.txt\0All files\0*.*\0", L"txt");
}
