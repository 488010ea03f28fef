// Where every control of the main window goes, computed from the client size and the DPI.
// Free of Windows headers, so that it is tested on every platform.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "app/window/OptionControls.h"

struct LayoutRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  bool operator==(const LayoutRect&) const = default;
};

// An option's label (empty for a check box, whose caption is its own), its control, and a
// file field's browse button (empty for the rest).
struct OptionLayout {
  LayoutRect Label, Control, Button;
};

// The widths of the texts that size an option's controls.
struct OptionTextWidths {
  int Caption = 0;  // an edit's, a list's or a file field's label, a check box's caption
  int Widest = 0;   // a drop-down list's widest item
};

// The widths of the texts of the controls that are as wide as their text, measured in the
// window's font at its DPI. The layout adds what each kind of control draws beside its text.
struct LayoutTextWidths {
  std::array<int, 4> RadioItems{};
  std::vector<OptionTextWidths> Options;  // per entry of the option table
};

struct FormLayout {
  // Panels are drawn (their bevels), not windows of their own.
  LayoutRect Panel2, Panel1, Panel3;
  LayoutRect RadioGroup1;
  std::array<LayoutRect, 4> RadioItems;
  LayoutRect ButtonStart;
  LayoutRect GroupBoxRootID, ListBoxRootIDs, ButtonSelectRootID, ButtonRemoveRootId;
  LayoutRect GroupBoxOptions, ButtonListAuthors, ButtonPreview;
  std::vector<OptionLayout> Options;  // in the option table's order
  LayoutRect GroupBoxTempDir, EditTmpDir, ButtonSelectTmpDir;
  LayoutRect GroupBoxOutputFile, EditOutputFilename, ButtonSelectOutputFile;
  LayoutRect ProgressBar1, Memo1;
};

// The client area the window is designed for, at 96 DPI.
inline constexpr int kDesignClientWidth = 788;
inline constexpr int kDesignClientHeight = 626;
inline constexpr int kDesignFontHeight = 11;
inline constexpr int kDesignListItemHeight = 13;

// A length of the 96-DPI design at `dpi`, rounded to the nearest pixel.
int ScaleForDpi(int length, int dpi);

// `options` is the table of the Options group's controls; the window's is kOptionControls.
FormLayout ComputeLayout(int clientWidth, int clientHeight, int dpi,
                         const LayoutTextWidths& textWidths,
                         std::span<const TOptionControl> options = kOptionControls);
