#include "app/window/Layout.h"

#include <algorithm>
#include <cstddef>
#include <vector>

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
// What a drop-down list draws beside its item: the margins and the arrow button.
constexpr int kDropDownExtra = 28;
constexpr int kBrowseWidth = 24;  // a file field's "..." button
constexpr int kOptionRowGap = 6;  // between two rows of options

// Rects never get a negative size when the window is made very small.
LayoutRect Rect(int x, int y, int width, int height) {
  return LayoutRect{x, y, std::max(0, width), std::max(0, height)};
}

LayoutRect Deflate(const LayoutRect& r, int by) {
  return Rect(r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by);
}

// An option's controls in its group's rows: the row, the left edge from the row's start,
// and the widths of its label, its control and its browse button (0 where it has none).
struct OptionPlace {
  int Row = 0;
  int X = 0;
  int Label = 0;
  int Control = 0;
  int Button = 0;
};

}  // namespace

int ScaleForDpi(int length, int dpi) {
  long long scaled = static_cast<long long>(length) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : (scaled - 48) / 96);
}

FormLayout ComputeLayout(int clientWidth, int clientHeight, int dpi,
                         const LayoutTextWidths& textWidths,
                         std::span<const TOptionControl> options) {
  auto s = [dpi](int length) { return ScaleForDpi(length, dpi); };
  // A radio item or check box as wide as its text and what it draws before it.
  const auto checkWidth = [&](int textWidth) {
    return s(kCheckGlyph) + s(kCheckTextGap) + textWidth;
  };
  const int width = std::max(0, clientWidth);
  const int height = std::max(0, clientHeight);
  FormLayout l;

  // The radio group is as wide as designed, or wider where a font's widest item needs it.
  int widestItem = 0;
  for (const int textWidth : textWidths.RadioItems) {
    widestItem = std::max(widestItem, checkWidth(textWidth));
  }
  const int radioGroupWidth =
      std::max(s(kRadioGroupWidth), s(kGroupPadding) + widestItem + s(kGroupFrame));

  // The options go from the left in table order and start a new row where the next would
  // not fit the window's design width, so that resizing never moves them between rows.
  const int designInner2 = s(kDesignClientWidth) - 2 * s(kBevel);
  const int designPanel1 = designInner2 - radioGroupWidth -
                           std::min(s(kButtonStartWidth), designInner2 - radioGroupWidth);
  const int rowSpan =
      designPanel1 - 2 * s(kBevel) - 2 * s(kGroupPadding) - s(kChangeWidth) - s(kChangeMargin);
  std::vector<OptionPlace> places(options.size());
  int rows = 1;
  int x = 0;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const int caption = i < textWidths.Options.size() ? textWidths.Options[i].Caption : 0;
    OptionPlace& place = places[i];
    switch (options[i].Kind) {
      case TOptionControlKind::Edit:
        place.Label = caption;
        place.Control = s(options[i].EditWidth);
        break;
      case TOptionControlKind::Check:
        place.Control = checkWidth(caption);
        break;
      case TOptionControlKind::Choice:
        place.Label = caption;
        place.Control =
            (i < textWidths.Options.size() ? textWidths.Options[i].Widest : 0) + s(kDropDownExtra);
        break;
      case TOptionControlKind::File:
        place.Label = caption;
        place.Control = s(options[i].EditWidth);
        place.Button = s(kBrowseWidth);
        break;
    }
    const int total = place.Label + (place.Label > 0 ? s(kLabelGap) : 0) + place.Control +
                      (place.Button > 0 ? s(kLabelGap) + place.Button : 0);
    if (x > 0 && x + total > rowSpan) {
      ++rows;
      x = 0;
    }
    place.Row = rows - 1;
    place.X = x;
    x += total + s(kChangeMargin);
  }
  const int rowStep = s(kEditHeight) + s(kOptionRowGap);
  const int extraRows = (rows - 1) * rowStep;

  // Top: the settings panel, the progress bar under it, the log pane takes the rest.
  l.Panel2 = Rect(0, 0, width, std::min(s(kPanel2Height) + extraRows, height));
  l.ProgressBar1 = Rect(0, l.Panel2.Bottom(), width, s(kProgressHeight));
  l.Memo1 = Rect(0, l.ProgressBar1.Bottom(), width, height - l.ProgressBar1.Bottom());

  // Panel2: radio group left, start button right, Panel1 between.
  const LayoutRect inner2 = Deflate(l.Panel2, s(kBevel));
  l.RadioGroup1 = Rect(inner2.x, inner2.y, std::min(radioGroupWidth, inner2.width), inner2.height);
  const int startWidth = std::min(s(kButtonStartWidth), inner2.width - l.RadioGroup1.width);
  // The preview (a dry run) below the start button, in its column.
  const int previewHeight = std::min(s(kChangeHeight), inner2.height / 2);
  l.ButtonStart = Rect(inner2.Right() - startWidth, inner2.y, startWidth,
                       inner2.height - previewHeight - s(kRootButtonGap));
  l.ButtonPreview =
      Rect(l.ButtonStart.x, inner2.Bottom() - previewHeight, startWidth, previewHeight);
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
  l.GroupBoxOptions = Rect(inner1.x, l.GroupBoxTempDir.y - s(kSmallGroupHeight) - extraRows,
                           inner1.width, s(kSmallGroupHeight) + extraRows);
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

  // The options in their rows, the author-list button where the "Change" buttons stand. A
  // narrow window clips a row's right part before anything overlaps the button.
  const LayoutRect& group = l.GroupBoxOptions;
  l.ButtonListAuthors = Rect(group.Right() - s(kGroupPadding) - s(kChangeWidth),
                             group.y + s(kChangeTop), s(kChangeWidth), s(kChangeHeight));
  const int rowLeft = group.x + s(kGroupPadding);
  const int rowRight = l.ButtonListAuthors.x - s(kChangeMargin);
  l.Options.resize(options.size());
  for (std::size_t i = 0; i < options.size(); ++i) {
    const OptionPlace& place = places[i];
    const int y = group.y + s(kGroupCaption) + place.Row * rowStep;
    auto next = [&](int partX, int partWidth) {
      return Rect(partX, y, std::min(partWidth, rowRight - partX), s(kEditHeight));
    };
    OptionLayout& placed = l.Options[i];
    int left = rowLeft + place.X;
    if (place.Label > 0) {
      placed.Label = next(left, place.Label);
      left = placed.Label.Right() + s(kLabelGap);
    }
    placed.Control = next(left, place.Control);
    if (place.Button > 0) placed.Button = next(placed.Control.Right() + s(kLabelGap), place.Button);
  }
  return l;
}
