// The log pane: a virtual list view over lines held here, so that appending stays cheap
// with millions of lines. The control learns the line count at most every 50 ms, and
// whenever the owner flushes; it asks for the text of the rows it paints.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class LogPane {
 public:
  LogPane() = default;
  LogPane(const LogPane&) = delete;
  LogPane& operator=(const LogPane&) = delete;

  void Create(HWND parent, HINSTANCE instance, int id);
  HWND Handle() const { return list_; }
  void SetFont(HFONT font);

  // Line breaks inside `text` start new lines, as in a multi-line edit box.
  void Append(std::string_view text);
  void Clear();
  // Hands the line count to the control when 50 ms have passed since the last time.
  void FlushIfDue();
  // Hands the line count to the control and scrolls to the last line.
  void Flush();
  // The pane changed its size: the column stays at least as wide as the pane.
  void Fit();

  std::size_t LineCount() const { return starts_.size(); }
  std::string_view Line(std::size_t index) const;

  // WM_NOTIFY from the pane; true when handled.
  bool HandleNotify(const NMHDR& header);
  void CopySelection() const;
  void SelectAll();
  void ShowContextMenu(HWND owner, POINT screenPoint);

 private:
  void AppendOne(std::string_view line);
  void UpdateColumnWidth();
  int SelectedCount() const;

  HWND list_ = nullptr;
  HFONT font_ = nullptr;
  // All lines back to back; starts_[i] is where line i begins.
  std::string text_;
  std::vector<std::size_t> starts_;
  std::size_t shownCount_ = 0;
  ULONGLONG lastFlush_ = 0;
  // The line with the most bytes stands in for the widest, so only it is measured.
  std::size_t longestIndex_ = 0;
  std::size_t longestBytes_ = 0;
  bool widthDirty_ = false;
  int textWidth_ = 0;
  std::wstring display_;
};
