/*
 * Assembles a dialog template in memory, runs it as a modal dialog and turns its result into an
 * index into the caller's entries. ShowBrowseDialog hands DialogProc a DialogState on its own
 * stack through the creation parameter; it is read only during WM_INITDIALOG, to set the title and
 * fill the list. The dialog ends with 0 for cancel and with the selected position plus one
 * otherwise, so that the first entry stays distinct from cancel.
 */
#include "tcsim/BrowseDialog.h"

#include <windows.h>

#include <cstdint>

#include "platform/Text.h"

namespace tcsim {
namespace {

enum : WORD { kListId = 100 };

// A dialog template assembled in memory: a list box, OK and Cancel. Items start on DWORD
// boundaries, as DialogBoxIndirect requires.
class DialogTemplate {
 public:
  // The words follow the fixed order of DLGTEMPLATE: style, extended style, item count, position,
  // size, menu, class, title. The point size and font name at the end are expected because
  // DS_SETFONT is set.
  explicit DialogTemplate(const std::u16string& title) {
    AddDword(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    AddDword(0);
    count_ = words_.size();
    AddWord(0);  // item count, set as items are added
    AddWord(0);
    AddWord(0);
    AddWord(260);
    AddWord(180);
    AddWord(0);  // no menu
    AddWord(0);  // standard dialog class
    AddText(title);
    AddWord(9);
    AddText(u"Segoe UI");
  }

  void AddItem(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom,
               const std::u16string& text) {
    // An odd count, say 35 words, ends two bytes short of a DWORD boundary; one zero word makes it
    // 36.
    if (words_.size() % 2 != 0) AddWord(0);
    AddDword(style | WS_CHILD | WS_VISIBLE);
    AddDword(0);
    AddWord(static_cast<WORD>(x));
    AddWord(static_cast<WORD>(y));
    AddWord(static_cast<WORD>(cx));
    AddWord(static_cast<WORD>(cy));
    AddWord(id);
    // 0xFFFF announces a predefined class atom in place of a class name.
    AddWord(0xFFFF);
    AddWord(classAtom);
    AddText(text);
    AddWord(0);  // no creation data
    ++words_[count_];
  }

  // Good only until the next AddItem, which may move the vector's storage.
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void AddWord(WORD w) { words_.push_back(w); }
  void AddDword(DWORD d) {
    AddWord(LOWORD(d));
    AddWord(HIWORD(d));
  }
  void AddText(const std::u16string& text) {
    for (char16_t c : text) AddWord(static_cast<WORD>(c));
    AddWord(0);
  }

  // std::vector<WORD> is at least WORD aligned; DWORD alignment comes from the allocator.
  std::vector<WORD> words_;
  // An index, not a pointer, because the vector moves as it grows.
  std::size_t count_ = 0;
};

struct DialogState {
  const std::u16string* caption;
  const std::vector<std::string>* entries;
};

INT_PTR Choose(HWND dialog) {
  LRESULT selected = SendDlgItemMessageW(dialog, kListId, LB_GETCURSEL, 0, 0);
  return selected == LB_ERR ? 0 : static_cast<INT_PTR>(selected) + 1;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* state = reinterpret_cast<const DialogState*>(lParam);
      SetWindowTextW(dialog, reinterpret_cast<const wchar_t*>(state->caption->c_str()));
      for (const std::string& entry : *state->entries) {
        std::u16string wide = platform::Utf8ToUtf16(entry);
        SendDlgItemMessageW(dialog, kListId, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(wide.c_str()));
      }
      // Preselecting the first entry lets OK work without a click.
      SendDlgItemMessageW(dialog, kListId, LB_SETCURSEL, 0, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_DBLCLK)) {
        EndDialog(dialog, Choose(dialog));
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  // Asks for the module that contains DialogProc, which need not be the executable. The reference
  // count stays unchanged, so there is nothing to release.
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&DialogProc), &module);
  return module;
}

}  // namespace

std::optional<std::size_t> ShowBrowseDialog(const std::u16string& caption,
                                            const std::vector<std::string>& entries) {
  if (entries.empty()) return std::nullopt;
  DialogTemplate dialog(caption);
  // Without LBS_SORT the list keeps the order of insertion, so a list position is also an index
  // into `entries`. LBS_NOTIFY is what makes the double-click message arrive.
  dialog.AddItem(LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 7, 246, 144, kListId, 0x0083,
                 u"");
  dialog.AddItem(BS_DEFPUSHBUTTON | WS_TABSTOP, 146, 158, 50, 14, IDOK, 0x0080, u"OK");
  dialog.AddItem(BS_PUSHBUTTON | WS_TABSTOP, 203, 158, 50, 14, IDCANCEL, 0x0080, u"Cancel");
  DialogState state{&caption, &entries};
  INT_PTR result = DialogBoxIndirectParamW(ThisModule(), dialog.Get(), GetActiveWindow(),
                                           DialogProc, reinterpret_cast<LPARAM>(&state));
  // A failed dialog gives 0 or -1 and counts as cancel; a result of 3 means index 2.
  if (result <= 0 || static_cast<std::size_t>(result) > entries.size()) return std::nullopt;
  return static_cast<std::size_t>(result - 1);
}

}  // namespace tcsim
