#include "app/window/Layout.h"

#include <algorithm>
#include <cstddef>

namespace {

// Lengths of the design at 96 DPI.
constexpr int kPanel2Height = 241;
constexpr int kBevel = 1;
constexpr int kRadioGroupWidth = 97;
constexpr int kButtonStartWidth = 99;
constexpr int kGroupCaption = 16;  // a group box's content starts below its caption
constexpr int kGroupPadding = 8;
constexpr int kRadioItemHeight = 17;
constexpr int kPanel3Width = 167;
constexpr int kPanel3Margin = 20;
constexpr int kRemoveHeight = 30;
constexpr int kRootButtonGap = 6;
constexpr int kSmallGroupHeight = 46;
constexpr int kEditHeight = 22;
constexpr int kChangeWidth = 98;
constexpr int kChangeMargin = 20;
constexpr int kChangeTop = 15;
constexpr int kChangeHeight = 24;
constexpr int kProgressHeight = 17;
constexpr int kLabelGap = 4;
constexpr int kGroupFrame = 2;  // a group box's drawn frame, which its contents keep clear of
// What a radio item or a check box draws before its text: the glyph and the gap after it,
// with room for the focus rectangle around the text.
constexpr int kCheckGlyph = 13;
constexpr int kCheckTextGap = 6;

// Rects never get a negative size when the window is made very small.
LayoutRect Rect(int x, int y, int width, int height) {
  return LayoutRect{x, y, std::max(0, width), std::max(0, height)};
}

LayoutRect Deflate(const LayoutRect& r, int by) {
  return Rect(r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by);
}

}  // namespace

int ScaleForDpi(int length, int dpi) {
  long long scaled = static_cast<long long>(length) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : (scaled - 48) / 96);
}

FormLayout ComputeLayout(int clientWidth, int clientHeight, int dpi,
                         const LayoutTextWidths& textWidths) {
  auto s = [dpi](int length) { return ScaleForDpi(length, dpi); };
  // A radio item or check box as wide as its text and what it draws before it.
  const auto checkWidth = [&](int textWidth) {
    return s(kCheckGlyph) + s(kCheckTextGap) + textWidth;
  };
  const int width = std::max(0, clientWidth);
  const int height = std::max(0, clientHeight);
  FormLayout l;

  // Top: the settings panel, the progress bar under it, the log pane takes the rest.
  l.Panel2 = Rect(0, 0, width, std::min(s(kPanel2Height), height));
  l.ProgressBar1 = Rect(0, l.Panel2.Bottom(), width, s(kProgressHeight));
  l.Memo1 = Rect(0, l.ProgressBar1.Bottom(), width, height - l.ProgressBar1.Bottom());

  // Panel2: radio group left, start button right, Panel1 between.
  const LayoutRect inner2 = Deflate(l.Panel2, s(kBevel));
  // The radio group is as wide as designed, or wider where a font's widest item needs it.
  int widestItem = 0;
  for (const int textWidth : textWidths.RadioItems) {
    widestItem = std::max(widestItem, checkWidth(textWidth));
  }
  const int radioGroupWidth =
      std::max(s(kRadioGroupWidth), s(kGroupPadding) + widestItem + s(kGroupFrame));
  l.RadioGroup1 = Rect(inner2.x, inner2.y, std::min(radioGroupWidth, inner2.width), inner2.height);
  const int startWidth = std::min(s(kButtonStartWidth), inner2.width - l.RadioGroup1.width);
  l.ButtonStart = Rect(inner2.Right() - startWidth, inner2.y, startWidth, inner2.height);
  l.Panel1 =
      Rect(l.RadioGroup1.Right(), inner2.y, l.ButtonStart.x - l.RadioGroup1.Right(), inner2.height);

  // The four verbosity items share the radio group's content height evenly; each is as wide
  // as its text and glyph, up to the group's frame.
  const LayoutRect radioContent =
      Rect(l.RadioGroup1.x + s(kGroupPadding), l.RadioGroup1.y + s(kGroupCaption),
           l.RadioGroup1.width - s(kGroupPadding) - s(kGroupFrame),
           l.RadioGroup1.height - s(kGroupCaption) - s(kGroupPadding) / 2);
  for (int i = 0; i < 4; ++i) {
    const int slot = radioContent.height / 4;
    l.RadioItems[i] = Rect(
        radioContent.x, radioContent.y + i * slot + (slot - s(kRadioItemHeight)) / 2,
        std::min(checkWidth(textWidths.RadioItems[i]), radioContent.width), s(kRadioItemHeight));
  }

  // Panel1: the output-file group at the bottom, the temporary directory and the run
  // options above it, the roots fill what is left.
  const LayoutRect inner1 = Deflate(l.Panel1, s(kBevel));
  l.GroupBoxOutputFile =
      Rect(inner1.x, inner1.Bottom() - s(kSmallGroupHeight), inner1.width, s(kSmallGroupHeight));
  l.GroupBoxTempDir = Rect(inner1.x, l.GroupBoxOutputFile.y - s(kSmallGroupHeight), inner1.width,
                           s(kSmallGroupHeight));
  l.GroupBoxOptions = Rect(inner1.x, l.GroupBoxTempDir.y - s(kSmallGroupHeight), inner1.width,
                           s(kSmallGroupHeight));
  l.GroupBoxRootID = Rect(inner1.x, inner1.y, inner1.width, l.GroupBoxOptions.y - inner1.y);

  const LayoutRect rootContent =
      Rect(l.GroupBoxRootID.x + s(kGroupPadding), l.GroupBoxRootID.y + s(kGroupCaption),
           l.GroupBoxRootID.width - 2 * s(kGroupPadding),
           l.GroupBoxRootID.height - s(kGroupCaption) - s(kGroupPadding));
  const int panel3Width = std::min(s(kPanel3Width), rootContent.width);
  l.Panel3 =
      Rect(rootContent.Right() - panel3Width, rootContent.y, panel3Width, rootContent.height);
  l.ListBoxRootIDs = Rect(rootContent.x, rootContent.y,
                          l.Panel3.x - s(kPanel3Margin) - rootContent.x, rootContent.height);
  const int removeHeight = std::min(s(kRemoveHeight), l.Panel3.height);
  l.ButtonRemoveRootId =
      Rect(l.Panel3.x, l.Panel3.Bottom() - removeHeight, l.Panel3.width, removeHeight);
  l.ButtonSelectRootID = Rect(l.Panel3.x, l.Panel3.y, l.Panel3.width,
                              l.ButtonRemoveRootId.y - s(kRootButtonGap) - l.Panel3.y);

  // An edit box left and a "Change" button right in each of the two small groups.
  auto placeEditAndButton = [&](const LayoutRect& group, LayoutRect& edit, LayoutRect& button) {
    const int contentRight = group.Right() - s(kGroupPadding);
    button = Rect(contentRight - s(kChangeWidth), group.y + s(kChangeTop), s(kChangeWidth),
                  s(kChangeHeight));
    const int editX = group.x + s(kGroupPadding);
    edit = Rect(editX, group.y + s(kGroupCaption), button.x - s(kChangeMargin) - editX,
                s(kEditHeight));
  };
  placeEditAndButton(l.GroupBoxTempDir, l.EditTmpDir, l.ButtonSelectTmpDir);
  placeEditAndButton(l.GroupBoxOutputFile, l.EditOutputFilename, l.ButtonSelectOutputFile);

  // The options in one row, in table order from the left, the author-list button where the
  // "Change" buttons stand. A narrow window clips the row's right part before anything
  // overlaps the button.
  const LayoutRect& options = l.GroupBoxOptions;
  l.ButtonListAuthors = Rect(options.Right() - s(kGroupPadding) - s(kChangeWidth),
                             options.y + s(kChangeTop), s(kChangeWidth), s(kChangeHeight));
  const int rowY = options.y + s(kGroupCaption);
  const int rowRight = l.ButtonListAuthors.x - s(kChangeMargin);
  auto rowRect = [&](int x, int width) {
    return Rect(x, rowY, std::min(width, rowRight - x), s(kEditHeight));
  };
  int x = options.x + s(kGroupPadding);
  for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
    const TOptionControl& control = kOptionControls[i];
    OptionLayout& placed = l.Options[i];
    switch (control.Kind) {
      case TOptionControlKind::Edit:
        placed.Label = rowRect(x, textWidths.Options[i]);
        placed.Control = rowRect(placed.Label.Right() + s(kLabelGap), s(control.EditWidth));
        break;
      case TOptionControlKind::Check:
        placed.Control = rowRect(x, checkWidth(textWidths.Options[i]));
        break;
    }
    x = placed.Control.Right() + s(kChangeMargin);
  }
  return l;
}
