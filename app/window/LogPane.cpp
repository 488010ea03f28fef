/*
 * Splits incoming text into lines in one buffer and feeds them to a list view that stores no text
 * itself. Append records the lines and passes the new count on only when a flush is due; the
 * control then asks HandleNotify for the rows it paints, which reads them through Line. The column
 * follows the line with the most bytes, measured again only once widthDirty_ is set. Create comes
 * before the rest, which works on its window.
 */
#include "app/window/LogPane.h"

#include <algorithm>
#include <cstring>

#include "app/window/ControlIds.h"
#include "app/window/WinHandles.h"
#include "app/window/WinText.h"

namespace {

constexpr ULONGLONG kFlushIntervalMs = 50;
constexpr int kColumnPadding = 16;

}  // namespace

void LogPane::Create(HWND parent, HINSTANCE instance, int id) {
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT |
                              LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
                          0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          instance, nullptr);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  // Report view shows items only through a column, so one is needed even without a header. The
  // width is provisional until SetFont measures.
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = 100;
  SendMessageW(list_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

void LogPane::SetFont(HFONT font) {
  font_ = font;
  SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  // The longest line keeps its index, but its width in pixels changes with the font.
  widthDirty_ = true;
  UpdateColumnWidth();
}

void LogPane::Append(std::string_view text) {
  std::size_t begin = 0;
  // For "a\r\nb" the '\r' at 1 ends "a", the '\n' is skipped and begin becomes 3, which leaves
  // "b". A text that is empty or ends in a break still adds an empty last line.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    AppendOne(text.substr(begin, i - begin));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  AppendOne(text.substr(begin));
  FlushIfDue();
}

void LogPane::AppendOne(std::string_view line) {
  starts_.push_back(text_.size());
  text_.append(line);
  // A tie keeps the earlier line, so equal lengths cause no new measurement.
  if (line.size() > longestBytes_) {
    longestBytes_ = line.size();
    longestIndex_ = starts_.size() - 1;
    widthDirty_ = true;
  }
}

std::string_view LogPane::Line(std::size_t index) const {
  const std::size_t begin = starts_[index];
  const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
  return std::string_view(text_).substr(begin, end - begin);
}

void LogPane::Clear() {
  text_.clear();
  starts_.clear();
  shownCount_ = 0;
  longestIndex_ = 0;
  longestBytes_ = 0;
  textWidth_ = 0;
  widthDirty_ = false;
  ListView_DeleteAllItems(list_);
  ListView_SetItemCountEx(list_, 0, 0);
  UpdateColumnWidth();
}

void LogPane::FlushIfDue() {
  if (GetTickCount64() - lastFlush_ >= kFlushIntervalMs) Flush();
}

void LogPane::Flush() {
  // Set even when nothing is new, so the interval runs from the latest attempt.
  lastFlush_ = GetTickCount64();
  if (widthDirty_) UpdateColumnWidth();
  if (shownCount_ == starts_.size()) return;
  shownCount_ = starts_.size();
  // The flags keep the control from repainting everything and from scrolling by itself; the next
  // call does the scrolling.
  ListView_SetItemCountEx(list_, static_cast<int>(shownCount_),
                          LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  if (shownCount_ > 0) ListView_EnsureVisible(list_, static_cast<int>(shownCount_ - 1), FALSE);
}

void LogPane::Fit() { UpdateColumnWidth(); }

void LogPane::UpdateColumnWidth() {
  if (!list_) return;
  if (widthDirty_) {
    widthDirty_ = false;
    textWidth_ = 0;
    if (longestIndex_ < starts_.size()) {
      const std::wstring longest = ToWide(Line(longestIndex_));
      WindowDC dc(list_, font_);
      SIZE size{};
      if (GetTextExtentPoint32W(dc.Get(), longest.c_str(), static_cast<int>(longest.size()),
                                &size)) {
        textWidth_ = size.cx;
      }
    }
  }
  RECT client{};
  GetClientRect(list_, &client);
  // Room is left for the vertical scroll bar, so that it alone never forces the horizontal one.
  const int paneWidth = client.right - client.left - GetSystemMetrics(SM_CXVSCROLL);
  const int width = std::max(textWidth_ + kColumnPadding, paneWidth);
  if (ListView_GetColumnWidth(list_, 0) != width) ListView_SetColumnWidth(list_, 0, width);
}

bool LogPane::HandleNotify(const NMHDR& header) {
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& item = reinterpret_cast<NMLVDISPINFOW&>(const_cast<NMHDR&>(header)).item;
      if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        const auto index = static_cast<std::size_t>(item.iItem);
        display_ = index < starts_.size() ? ToWide(Line(index)) : std::wstring();
        // cchTextMax counts the terminator: a buffer of 260 takes at most 259 characters. Longer
        // lines are cut on screen only, as CopySelection reads the stored text.
        const std::size_t count =
            std::min(display_.size(), static_cast<std::size_t>(item.cchTextMax - 1));
        std::memcpy(item.pszText, display_.data(), count * sizeof(wchar_t));
        item.pszText[count] = L'\0';
      }
      return true;
    }
    case LVN_KEYDOWN: {
      const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
      const bool control = GetKeyState(VK_CONTROL) < 0;
      if (control && (key.wVKey == 'C' || key.wVKey == VK_INSERT)) {
        CopySelection();
      } else if (control && key.wVKey == 'A') {
        SelectAll();
      }
      return true;
    }
    default:
      return false;
  }
}

int LogPane::SelectedCount() const { return ListView_GetSelectedCount(list_); }

void LogPane::CopySelection() const {
  if (SelectedCount() == 0) return;
  std::wstring text;
  for (int index = ListView_GetNextItem(list_, -1, LVNI_SELECTED); index >= 0;
       index = ListView_GetNextItem(list_, index, LVNI_SELECTED)) {
    if (static_cast<std::size_t>(index) >= starts_.size()) break;
    text += ToWide(Line(static_cast<std::size_t>(index)));
    text += L"\r\n";
  }
  // The text is complete before the clipboard is opened, so other programs are locked out only
  // briefly. The extra character is the terminator CF_UNICODETEXT requires.
  GlobalMemory memory((text.size() + 1) * sizeof(wchar_t));
  if (!memory.Get()) return;
  if (void* target = GlobalLock(memory.Get())) {
    std::memcpy(target, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory.Get());
  } else {
    return;
  }
  ClipboardSession clipboard(GetParent(list_));
  if (!clipboard.IsOpen()) return;
  EmptyClipboard();
  // On success the system owns the memory, so it must not be freed here as well.
  if (SetClipboardData(CF_UNICODETEXT, memory.Get())) memory.Release();
}

void LogPane::SelectAll() {
  // The control can select only rows it knows of, so lines added since the last flush are
  // announced first.
  Flush();
  ListView_SetItemState(list_, -1, LVIS_SELECTED, LVIS_SELECTED);
}

void LogPane::ShowContextMenu(HWND owner, POINT screenPoint) {
  if (screenPoint.x == -1 && screenPoint.y == -1) {  // from the keyboard
    screenPoint = POINT{0, 0};
    ClientToScreen(list_, &screenPoint);
  }
  UniqueMenu menu(CreatePopupMenu());
  if (!menu) return;
  AppendMenuW(menu.get(), MF_STRING | (SelectedCount() > 0 ? 0 : MF_GRAYED), kCommandCopyLog,
              L"&Copy\tCtrl+C");
  AppendMenuW(menu.get(), MF_STRING, kCommandSelectAllLog, L"Select &All\tCtrl+A");
  const int command = TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screenPoint.x,
                                     screenPoint.y, 0, owner, nullptr);
  if (command == kCommandCopyLog) CopySelection();
  if (command == kCommandSelectAllLog) SelectAll();
}
