#include "app/window/Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <set>
#include <span>
#include <vector>

namespace {

// The verbosity items' texts at 96 DPI: in a font where they fit the designed 97 pixels,
// and as wine measures its Tahoma at 11 pixels, whose "3 - Extensive" does not.
constexpr std::array<int, 4> kFittingItems = {47, 52, 48, 67};
constexpr std::array<int, 4> kWineItems = {49, 60, 55, 74};

// The window's Options fill three rows at the design width; its first three fill less than one.
constexpr std::array kOneRowOptions = {kOptionControls[0], kOptionControls[1], kOptionControls[2]};

// The texts' widths at `dpi`: the items given, an option's caption at 5 pixels a character
// (its label's colon counted), a drop-down list's items likewise.
LayoutTextWidths TextWidths(int dpi, const std::array<int, 4>& items = kFittingItems,
                            std::span<const TOptionControl> table = kOptionControls) {
  LayoutTextWidths widths;
  widths.RadioItems = items;
  for (const TOptionControl& option : table) {
    OptionTextWidths text{5 * static_cast<int>(std::strlen(option.Caption) + 1), 0};
    if (option.List) {
      std::vector<std::string> values;
      std::vector<std::string> items;
      option.List(values, items);
      for (const std::string& item : items) {
        text.Widest = std::max(text.Widest, 5 * static_cast<int>(item.size()));
      }
    }
    if (option.Items) {
      for (const char* item = option.Items; *item;) {
        const std::size_t length = std::strcspn(item, "|");
        text.Widest = std::max(text.Widest, 5 * static_cast<int>(length));
        item += length + (item[length] ? 1 : 0);
      }
    }
    widths.Options.push_back(text);
  }
  // The font, and so every text, scales with the DPI.
  for (int& width : widths.RadioItems) width = ScaleForDpi(width, dpi);
  for (OptionTextWidths& width : widths.Options) {
    width.Caption = ScaleForDpi(width.Caption, dpi);
    width.Widest = ScaleForDpi(width.Widest, dpi);
  }
  return widths;
}

FormLayout Layout(int clientWidth, int clientHeight, int dpi,
                  std::span<const TOptionControl> table = kOptionControls) {
  return ComputeLayout(clientWidth, clientHeight, dpi, TextWidths(dpi, kFittingItems, table),
                       table);
}

// The option controls with the labels and buttons that they have.
std::vector<LayoutRect> OptionRects(const FormLayout& l,
                                    std::span<const TOptionControl> table = kOptionControls) {
  std::vector<LayoutRect> rects;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].Kind != TOptionControlKind::Check) rects.push_back(l.Options[i].Label);
    rects.push_back(l.Options[i].Control);
    if (table[i].Kind == TOptionControlKind::File) rects.push_back(l.Options[i].Button);
  }
  return rects;
}

struct Named {
  const char* name;
  LayoutRect rect;
};

// Every control a user sees: what the window creates as a child, group boxes aside.
std::vector<Named> Controls(const FormLayout& l,
                            std::span<const TOptionControl> table = kOptionControls) {
  std::vector<Named> controls = {{"ButtonStart", l.ButtonStart},
                                 {"ListBoxRootIDs", l.ListBoxRootIDs},
                                 {"ButtonSelectRootID", l.ButtonSelectRootID},
                                 {"ButtonRemoveRootId", l.ButtonRemoveRootId},
                                 {"ButtonListAuthors", l.ButtonListAuthors},
                                 {"ButtonPreview", l.ButtonPreview},
                                 {"EditTmpDir", l.EditTmpDir},
                                 {"ButtonSelectTmpDir", l.ButtonSelectTmpDir},
                                 {"EditOutputFilename", l.EditOutputFilename},
                                 {"ButtonSelectOutputFile", l.ButtonSelectOutputFile},
                                 {"ProgressBar1", l.ProgressBar1},
                                 {"Memo1", l.Memo1}};
  for (const LayoutRect& item : l.RadioItems) controls.push_back({"RadioItem", item});
  for (const LayoutRect& option : OptionRects(l, table)) controls.push_back({"Option", option});
  return controls;
}

// Every rect of the layout: the controls, the panels and the group boxes.
std::vector<Named> AllRects(const FormLayout& l) {
  std::vector<Named> rects = Controls(l);
  for (const Named& named :
       {Named{"Panel2", l.Panel2}, Named{"Panel1", l.Panel1}, Named{"Panel3", l.Panel3},
        Named{"RadioGroup1", l.RadioGroup1}, Named{"GroupBoxRootID", l.GroupBoxRootID},
        Named{"GroupBoxOptions", l.GroupBoxOptions}, Named{"GroupBoxTempDir", l.GroupBoxTempDir},
        Named{"GroupBoxOutputFile", l.GroupBoxOutputFile}}) {
    rects.push_back(named);
  }
  return rects;
}

bool Inside(const LayoutRect& inner, const LayoutRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() &&
         inner.Bottom() <= outer.Bottom();
}

// The designed sizes hold with one row of options; a second row is tested below.
TEST(LayoutTest, DesignSizeAt96Dpi) {
  const FormLayout l = Layout(788, 626, 96, kOneRowOptions);
  EXPECT_EQ(l.Panel2, (LayoutRect{0, 0, 788, 241}));
  EXPECT_EQ(l.ProgressBar1, (LayoutRect{0, 241, 788, 17}));
  EXPECT_EQ(l.Memo1, (LayoutRect{0, 258, 788, 368}));

  EXPECT_EQ(l.RadioGroup1.width, 97);
  EXPECT_EQ(l.RadioGroup1.height, l.Panel2.height - 2);  // inside the panel's bevel
  EXPECT_EQ(l.ButtonStart.width, 99);
  EXPECT_EQ(l.ButtonStart.Right(), l.Panel2.Right() - 1);
  // The preview below it, in its column, the panel's bevel below.
  EXPECT_EQ(l.ButtonPreview.x, l.ButtonStart.x);
  EXPECT_EQ(l.ButtonPreview.width, l.ButtonStart.width);
  EXPECT_EQ(l.ButtonPreview.y, l.ButtonStart.Bottom() + 6);
  EXPECT_EQ(l.ButtonPreview.Bottom(), l.Panel2.Bottom() - 1);
  EXPECT_EQ(l.Panel1.x, l.RadioGroup1.Right());
  EXPECT_EQ(l.Panel1.Right(), l.ButtonStart.x);

  EXPECT_EQ(l.GroupBoxOutputFile.height, 46);
  EXPECT_EQ(l.GroupBoxOutputFile.Bottom(), l.Panel1.Bottom() - 1);
  EXPECT_EQ(l.GroupBoxTempDir.height, 46);
  EXPECT_EQ(l.GroupBoxTempDir.Bottom(), l.GroupBoxOutputFile.y);
  EXPECT_EQ(l.GroupBoxOptions.height, 46);
  EXPECT_EQ(l.GroupBoxOptions.Bottom(), l.GroupBoxTempDir.y);
  EXPECT_EQ(l.GroupBoxRootID.Bottom(), l.GroupBoxOptions.y);
  EXPECT_EQ(l.GroupBoxRootID.y, l.Panel1.y + 1);

  EXPECT_EQ(l.Panel3.width, 167);
  EXPECT_EQ(l.Panel3.x - l.ListBoxRootIDs.Right(), 20);
  EXPECT_EQ(l.ButtonRemoveRootId.height, 30);
  EXPECT_EQ(l.ButtonRemoveRootId.Bottom(), l.Panel3.Bottom());
  EXPECT_LT(l.ButtonSelectRootID.Bottom(), l.ButtonRemoveRootId.y);

  for (const auto& [edit, button] : {std::pair{l.EditTmpDir, l.ButtonSelectTmpDir},
                                     std::pair{l.EditOutputFilename, l.ButtonSelectOutputFile}}) {
    EXPECT_EQ(edit.height, 22);
    EXPECT_EQ(button.width, 98);
    EXPECT_EQ(button.x - edit.Right(), 20);
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Inside(l.RadioItems[i], l.RadioGroup1)) << i;
    if (i > 0) {
      EXPECT_GE(l.RadioItems[i].y, l.RadioItems[i - 1].Bottom()) << i;
    }
  }
  EXPECT_TRUE(Inside(l.ListBoxRootIDs, l.GroupBoxRootID));
  EXPECT_TRUE(Inside(l.Panel3, l.GroupBoxRootID));
  EXPECT_TRUE(Inside(l.EditTmpDir, l.GroupBoxTempDir));
  EXPECT_TRUE(Inside(l.ButtonSelectOutputFile, l.GroupBoxOutputFile));
  // The author-list button lines up with the "Change" buttons below it.
  EXPECT_EQ(l.ButtonListAuthors.x, l.ButtonSelectTmpDir.x);
  EXPECT_EQ(l.ButtonListAuthors.width, l.ButtonSelectTmpDir.width);
}

bool Overlap(const LayoutRect& a, const LayoutRect& b) {
  return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

TEST(LayoutTest, NoControlsOverlapAndEachSitsInItsGroupAt96And144Dpi) {
  for (const auto& [tableName, table] :
       {std::pair{"window's", std::span<const TOptionControl>(kOptionControls)},
        std::pair{"one row of", std::span<const TOptionControl>(kOneRowOptions)}}) {
    for (const int dpi : {96, 144}) {
      SCOPED_TRACE(std::string(tableName) + " options");
      const FormLayout l = Layout(ScaleForDpi(kDesignClientWidth, dpi),
                                  ScaleForDpi(kDesignClientHeight, dpi), dpi, table);
      const std::vector<Named> controls = Controls(l, table);
      for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_GT(controls[i].rect.width, 0) << controls[i].name << " at " << dpi;
        EXPECT_GT(controls[i].rect.height, 0) << controls[i].name << " at " << dpi;
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
          EXPECT_FALSE(Overlap(controls[i].rect, controls[j].rect))
              << controls[i].name << " and " << controls[j].name << " at " << dpi;
        }
      }
      const std::vector<LayoutRect> groups = {l.RadioGroup1, l.GroupBoxRootID, l.GroupBoxOptions,
                                              l.GroupBoxTempDir, l.GroupBoxOutputFile};
      for (std::size_t i = 0; i < groups.size(); ++i) {
        for (std::size_t j = i + 1; j < groups.size(); ++j) {
          EXPECT_FALSE(Overlap(groups[i], groups[j])) << i << " and " << j << " at " << dpi;
        }
      }
      std::vector<LayoutRect> options = OptionRects(l, table);
      options.push_back(l.ButtonListAuthors);
      for (const LayoutRect& option : options) {
        EXPECT_TRUE(Inside(option, l.GroupBoxOptions)) << dpi;
        // Below the group's caption, as the other groups' contents are.
        EXPECT_GE(option.y, l.GroupBoxOptions.y + ScaleForDpi(15, dpi)) << dpi;
      }
      // Nothing is cut: each part is as wide as its text and what it draws beside it asks.
      const LayoutTextWidths text = TextWidths(dpi, kFittingItems, table);
      for (std::size_t i = 0; i < table.size(); ++i) {
        const OptionLayout& placed = l.Options[i];
        switch (table[i].Kind) {
          case TOptionControlKind::Check:
            EXPECT_GE(placed.Control.width, text.Options[i].Caption + ScaleForDpi(16, dpi));
            break;
          case TOptionControlKind::Choice:
            EXPECT_GE(placed.Label.width, text.Options[i].Caption);
            // the arrow button, at least a scroll bar's width, and the field's margins
            EXPECT_GE(placed.Control.width, text.Options[i].Widest + ScaleForDpi(17 + 6, dpi));
            break;
          case TOptionControlKind::Edit:
          case TOptionControlKind::File:
            EXPECT_GE(placed.Label.width, text.Options[i].Caption);
            EXPECT_EQ(placed.Control.width, ScaleForDpi(table[i].EditWidth, dpi));
            break;
        }
        if (table[i].Kind == TOptionControlKind::File) {
          EXPECT_GT(placed.Button.x, placed.Control.Right());
          EXPECT_EQ(placed.Button.height, placed.Control.height);
          EXPECT_EQ(placed.Button.width, ScaleForDpi(24, dpi));
        }
      }
    }
  }
}

// More options than one row holds at the design width take a second row. The panel grows by
// it, so that the roots keep their room; the rows stay as they are when the window is resized.
TEST(LayoutTest, AnOptionsRowThatIsFullStartsAnother) {
  const FormLayout one = Layout(788, 626, 96, kOneRowOptions);
  const FormLayout two = Layout(788, 626, 96);
  std::set<int> rows;
  for (const OptionLayout& option : two.Options) rows.insert(option.Control.y);
  // The window's options are more than one row holds; each row more is one row's height.
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(two.Options[0].Control.y, one.Options[0].Control.y);
  EXPECT_EQ(two.Options[0].Control.x, one.Options[0].Control.x);
  const int grown = two.GroupBoxOptions.height - one.GroupBoxOptions.height;
  EXPECT_EQ(grown, static_cast<int>(rows.size() - 1) * (22 + 6));
  EXPECT_EQ(two.Panel2.height, one.Panel2.height + grown);
  EXPECT_EQ(two.GroupBoxRootID.height, one.GroupBoxRootID.height);
  EXPECT_EQ(two.ButtonSelectRootID.height, one.ButtonSelectRootID.height);
  EXPECT_EQ(two.Memo1.Bottom(), 626);

  const FormLayout wide = Layout(1400, 626, 96);
  EXPECT_EQ(wide.Panel2.height, two.Panel2.height);
  for (std::size_t i = 0; i < two.Options.size(); ++i) {
    EXPECT_EQ(wide.Options[i].Control.y, two.Options[i].Control.y) << i;
  }
}

// A control sized by its text also holds what it draws beside it: a radio item or check box
// its glyph (13 at 96 DPI) and a gap of at least 3, else its text is cut. Where the font is
// wider than the design's, the radio group makes room for its widest item.
TEST(LayoutTest, ControlsSizedByTheirTextHoldTheirGlyphToo) {
  for (const int dpi : {96, 144}) {
    const LayoutTextWidths text = TextWidths(dpi, kWineItems);
    const FormLayout l = ComputeLayout(ScaleForDpi(kDesignClientWidth, dpi),
                                       ScaleForDpi(kDesignClientHeight, dpi), dpi, text);
    const int glyph = ScaleForDpi(13 + 3, dpi);
    for (std::size_t i = 0; i < l.RadioItems.size(); ++i) {
      EXPECT_GE(l.RadioItems[i].width, text.RadioItems[i] + glyph) << i << " at " << dpi;
      EXPECT_TRUE(Inside(l.RadioItems[i], l.RadioGroup1)) << i << " at " << dpi;
    }
    EXPECT_GT(l.RadioGroup1.width, ScaleForDpi(97, dpi));
    EXPECT_EQ(l.Panel1.x, l.RadioGroup1.Right());
    for (std::size_t i = 0; i < kOptionControls.size(); ++i) {
      const bool check = kOptionControls[i].Kind == TOptionControlKind::Check;
      const LayoutRect& sized = check ? l.Options[i].Control : l.Options[i].Label;
      EXPECT_GE(sized.width, text.Options[i].Caption + (check ? glyph : 0))
          << kOptionControls[i].Caption << " at " << dpi;
    }
  }
}

TEST(LayoutTest, ResizingKeepsTheTopAndGivesTheRestToTheLog) {
  const FormLayout small = Layout(788, 626, 96);
  const FormLayout large = Layout(1200, 900, 96);
  EXPECT_EQ(large.Panel2.height, small.Panel2.height);
  EXPECT_EQ(large.ProgressBar1.height, small.ProgressBar1.height);
  EXPECT_EQ(large.Panel2.width, 1200);
  EXPECT_EQ(large.ProgressBar1.width, 1200);
  EXPECT_EQ(large.Memo1.Bottom(), 900);
  EXPECT_EQ(large.Memo1.height, small.Memo1.height + 274);
  // Fixed widths stay; the list of roots and the edit boxes take the new width.
  EXPECT_EQ(large.Panel3.width, small.Panel3.width);
  EXPECT_EQ(large.ButtonStart.width, small.ButtonStart.width);
  EXPECT_EQ(large.ListBoxRootIDs.width, small.ListBoxRootIDs.width + 412);
  EXPECT_EQ(large.EditOutputFilename.width, small.EditOutputFilename.width + 412);
}

TEST(LayoutTest, ScalesWithTheDpi) {
  const FormLayout l = Layout(ScaleForDpi(788, 144), ScaleForDpi(626, 144), 144, kOneRowOptions);
  EXPECT_EQ(l.Panel2.height, 362);  // 241 * 1.5, rounded
  EXPECT_EQ(l.RadioGroup1.width, 146);
  EXPECT_EQ(l.ButtonStart.width, 149);
  EXPECT_EQ(l.Panel3.width, 251);
  EXPECT_EQ(l.ProgressBar1.height, 26);
  EXPECT_EQ(l.EditTmpDir.height, 33);
  EXPECT_EQ(l.GroupBoxOptions.height, 69);
  EXPECT_EQ(l.Options[OptionControlIndex("--max-gap")].Control.width, 90);
  EXPECT_EQ(l.Memo1.Bottom(), ScaleForDpi(626, 144));
}

TEST(LayoutTest, ATinyWindowGivesNoNegativeSizes) {
  for (const auto& [width, height] : {std::pair{0, 0}, std::pair{50, 30}, std::pair{300, 200}}) {
    for (const Named& named : AllRects(Layout(width, height, 96))) {
      EXPECT_GE(named.rect.width, 0) << named.name << " at " << width << "x" << height;
      EXPECT_GE(named.rect.height, 0) << named.name << " at " << width << "x" << height;
    }
  }
}

}  // namespace
