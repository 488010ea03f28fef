#include "model/ConversionState.h"

#include <gtest/gtest.h>

namespace {

TConversionState SampleState() {
  TConversionState state;
  state.RootIDs = {7, 4294967295u};
  state.Format = TOutputFormat::GitFastImport;
  state.MaxGapSeconds = 3600;
  state.RootFolders = true;
  state.LastNumber = 3;
  state.LastGroup = 2;
  state.Revisions = {
      {1, false, TPackedTime(-5)}, {2, false, TPackedTime(100)}, {3, true, TPackedTime(101)}};
  state.AddedPaths = {"trunk/a b/", "trunk/a b/x%y\t.c"};
  state.Redirects = {{"TRUNK/X", "trunk/x-2"}};
  state.Files = {
      {11, {"trunk/a b/x%y\t.c"}, {{21, TPackedTime(100), 0, -1, "Jürgen", "line\r\nnext\n"}}}};
  state.Labels = {{31, TPackedTime(101), "REL/1", "REL_1", "REL_1"}};
  return state;
}

TEST(ConversionStateTest, TextReadsBackAsTheStateItWasWrittenFrom) {
  const TConversionState state = SampleState();
  const std::string text = StateText(state);
  EXPECT_TRUE(text.starts_with("Varnel conversion state 1\n"));
  EXPECT_EQ(ReadStateText(text), state);
  EXPECT_EQ(ReadStateText(StateText(TConversionState{})), TConversionState{});

  // The settings alone, from the start of the text: what an update compares before it loads
  // anything. A start cut before the first line of another kind is whole asks for more.
  TConversionState settings;
  settings.RootIDs = state.RootIDs;
  settings.Format = state.Format;
  settings.MaxGapSeconds = state.MaxGapSeconds;
  settings.RootFolders = state.RootFolders;
  EXPECT_EQ(ReadStateSettings(text), settings);
  const std::size_t afterSettings = text.find('\n', text.find("\nlast\t") + 1) + 1;
  EXPECT_EQ(ReadStateSettings(std::string_view(text).substr(0, afterSettings)), settings);
  for (const std::size_t cut : {std::size_t{0}, std::size_t{10}, afterSettings - 1}) {
    EXPECT_EQ(ReadStateSettings(std::string_view(text).substr(0, cut)), std::nullopt) << cut;
  }
}

TEST(ConversionStateTest, DamagedOrForeignTextIsRefused) {
  const std::string text = StateText(SampleState());
  std::string flipped = text;
  flipped[text.size() / 2] ^= 0x01;
  const std::string cases[] = {
      "",
      "SVN-fs-dump-format-version: 2\n",
      "Varnel conversion state 2\n" + text.substr(text.find('\n') + 1),
      flipped,
      text.substr(0, text.size() - 5),
      text.substr(0, text.rfind("end\t")),
  };
  for (const std::string& bad : cases) {
    EXPECT_THROW(ReadStateText(bad), StateFileError) << bad.substr(0, 40);
  }
  // Not ours, or of another version: refused from the start alone, however long its line.
  for (const std::string& foreign : {cases[1], cases[2], std::string(100000, 'x')}) {
    EXPECT_THROW(ReadStateSettings(foreign), StateFileError) << foreign.substr(0, 40);
  }
}

TEST(ConversionStateTest, ALabelFindsTheGroupWhoseTrunkItsTimeNames) {
  TConversionState state;
  state.Revisions = {{1, false, TPackedTime(10)},
                     {2, true, TPackedTime(5)},
                     {3, false, TPackedTime(20)},
                     {4, false, TPackedTime(30)}};
  EXPECT_EQ(StateGroupAt(state, TPackedTime(5)), 1);  // older than every group: the first
  EXPECT_EQ(StateGroupAt(state, TPackedTime(10)), 1);
  EXPECT_EQ(StateGroupAt(state, TPackedTime(25)), 3);
  EXPECT_EQ(StateGroupAt(state, TPackedTime(99)), 4);
}

}  // namespace
