#include "model/rules/Rules.h"
#include "model/run/ConversionState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "model/base/QuotedText.h"
#include "model/state/StateSettings.h"
#include "model/sums/Crc32.h"
#include "tests/support/TestSupport.h"

namespace {

// The values strain the text form: the largest 32-bit ID, a negative packed time, and a blank, a
// percent sign, a tab and line breaks inside fields.
TConversionState SampleState() {
  TConversionState state;
  state.RootIDs = {7, 4294967295u};
  state.Format = TOutputFormat::GitFastImport;
  state.MaxGapSeconds = 3600;
  state.RootFolders = true;
  state.LastNumber = 3;
  // Revision 3 has its flag set and is no group, so the last group is 2.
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

// What later runs added to the state: read back as well, and left out while unknown.
TConversionState LearnedState() {
  TConversionState state = SampleState();
  state.ClientCrc = TClientCrc::Other;
  state.Authors = {{"Jürgen", "Jürgen <j@x>"}, {"a\tb", "a\tb"}};
  state.MimeTypes = {{"c", "text/x-c"}, {"txt", ""}};
  return state;
}

std::string WithoutEndLine(const std::string& text) { return text.substr(0, text.rfind("end\t")); }

TEST(ConversionStateTest, TextReadsBackAsTheStateItWasWrittenFrom) {
  const TConversionState state = LearnedState();
  const std::string text = StateText(state);
  EXPECT_TRUE(text.starts_with("Varnel conversion state 1\n"));
  EXPECT_EQ(ReadStateText(text), state);
  EXPECT_EQ(ReadStateText(StateText(SampleState())), SampleState());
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

// What the stored forms and the Git meta files carry over to an update reads back, texts with
// line ends and tabs included.
TEST(ConversionStateTest, StoredFormsAndMetaFilesReadBack) {
  TConversionState state = SampleState();
  state.TextEol = true;
  state.LfsThreshold = 512ull << 30;
  state.LfsPatterns = {"*.psd", "/art/**"};
  state.GitAttributesFile = "extra.gitattributes";
  state.LfsBySize = {"big.bin", "a\tb/c d.iso"};
  state.MetaParts.PathAttributes = {{"big.bin", "lfs"}, {"mixed.txt", "-text"}};
  state.MetaParts.HistoryAttributes = "*.c diff=cpp\r\n%09";
  state.MetaParts.WrittenAttributes = "";
  state.MetaParts.WrittenIgnore = "*.obj\n";
  EXPECT_EQ(ReadStateText(StateText(state)), state);
}

// The bytes of a state file stay as they were: an update reads the files of earlier versions,
// and a state that is written again as it stands is left in place.
TEST(ConversionStateTest, TextKeepsItsBytes) {
  EXPECT_EQ(WithoutEndLine(StateText(SampleState())),
            "Varnel conversion state 1\n"
            "roots\t7\t4294967295\n"
            "format\tgit\n"
            "max-gap\t3600\n"
            "root-folders\t1\n"
            "last\t3\t2\n"
            "revision\t1\tgroup\t-5\n"
            "revision\t2\tgroup\t100\n"
            "revision\t3\ttag\t101\n"
            "added\ttrunk/a b/\n"
            "added\ttrunk/a b/x%25y%09.c\n"
            "redirect\tTRUNK/X\ttrunk/x-2\n"
            "file\t11\ttrunk/a b/x%25y%09.c\n"
            "file-revision\t21\t100\t0\t-1\tJürgen\tline%0D%0Anext%0A\n"
            "label\t31\t101\tREL_1\tREL_1\tREL/1\n");
  const std::string learned = WithoutEndLine(StateText(LearnedState()));
  EXPECT_NE(learned.find("\nlast\t3\t2\nclient-crc\tother\nrevision\t"), std::string::npos);
  EXPECT_TRUE(
      learned.ends_with("label\t31\t101\tREL_1\tREL_1\tREL/1\n"
                        "author\tJürgen\tJürgen <j@x>\n"
                        "author\ta%09b\ta%09b\n"
                        "mime-type\tc\ttext/x-c\n"
                        "mime-type\ttxt\t\n"))
      << learned;
}

TEST(ConversionStateTest, QuotedTextShowsControlCharactersEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "\"\""},
      {"state 1\r", "\"state 1\\r\""},
      {"a\tb\nc", "\"a\\tb\\nc\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\x01\\x1f\\x7f\""},
      {"Jürgen \\ \"x\"", "\"Jürgen \\ \"x\"\""},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(QuotedText(text), quoted);
}

// A refusal names what is wrong with the file, and shows none of its control characters raw.
TEST(ConversionStateTest, RefusalsNameCrLfAndShowControlCharactersEscaped) {
  const std::string text = StateText(SampleState());
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string body = WithoutEndLine(text);
  const auto whole = [](std::string lines) {
    TCrc32 crc;
    crc.Update(lines.data(), lines.size());
    char end[16];
    std::snprintf(end, sizeof end, "end\t%08x\n", static_cast<unsigned>(crc.Value()));
    return lines + end;
  };
  const std::pair<std::string, std::string> cases[] = {
      {crlf, "CR LF line ends"},
      {"Varnel conversion state 1x\x01\n", "\"Varnel conversion state 1x\\x01\""},
      {whole(body + "odd\x02\tline\n"), "unknown kind \"odd\\x02\""},
      {whole(body + "max-gap\t1\r\n"), "\"1\\r\" is no number"},
      {whole(body + "client-crc\tmd5\n"), "unknown client CRC \"md5\""},
  };
  for (const auto& [bad, said] : cases) {
    try {
      ReadStateText(bad);
      ADD_FAILURE() << said;
    } catch (const StateFileError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(said), std::string::npos) << what;
      EXPECT_EQ(what.find_first_of("\r\t\x01\x02"), std::string::npos) << what;
    }
  }
  try {
    ReadStateSettings(crlf);
    ADD_FAILURE() << "CR LF from the start alone";
  } catch (const StateFileError& e) {
    EXPECT_NE(std::string(e.what()).find("CR LF line ends"), std::string::npos) << e.what();
  }
}

// Each setting of the table: written, read back, and its difference from this run's said.
TEST(ConversionStateTest, EachSettingThatDiffersIsNamed) {
  TCallbackData data;
  data.RootIDs = {7, 4294967295u};
  data.Settings.Format = TOutputFormat::GitFastImport;
  data.Settings.MaxGapSeconds = 3600;
  data.Settings.RootFolders = true;
  static const TRules rules = TRules::Parse("exclude bin/\nmove $/Shop/src/ -> /\n", "r.txt");
  static const TRules otherRules = TRules::Parse("exclude bin/\nmove $/Shop/src/ -> src/\n", "o");
  data.Rules = &rules;
  TConversionState state = SampleState();
  state.Rules = rules.Text();
  EXPECT_EQ(SettingsDifference(state, data), "");
  const std::pair<void (*)(TCallbackData&), std::string> cases[] = {
      {[](TCallbackData& d) { d.RootIDs = {7}; },
       "it was written for the roots 7, 4294967295, not 7"},
      {[](TCallbackData& d) { d.Settings.Format = TOutputFormat::SvnDump; },
       "it was written for --format git, not svn"},
      {[](TCallbackData& d) { d.Settings.MaxGapSeconds = 0; },
       "it was written with --max-gap 3600, not 0 (0: none)"},
      {[](TCallbackData& d) { d.Settings.RootFolders = false; },
       "it was written with --root-folders"},
      {[](TCallbackData& d) { d.Settings.TextEol = true; }, "it was written without --text-eol"},
      {[](TCallbackData& d) { d.Settings.LfsThreshold = 65536; },
       "it was written with --lfs-threshold 0, not 65536 (0: none)"},
      {[](TCallbackData& d) {
         d.Settings.LfsPatterns = {"*.psd", "a b/"};
       },
       "it was written with the --lfs globs none, not \"*.psd\" \"a b/\""},
      {[](TCallbackData& d) { d.Settings.GitAttributesFile = "C:\\x\tattributes"; },
       "it was written with --gitattributes none, not \"C:\\x\\tattributes\""},
      {[](TCallbackData& d) { d.Settings.GitIgnoreFile = "ignore"; },
       "it was written with --gitignore none, not \"ignore\""},
      {[](TCallbackData& d) { d.Zones.Resolve("W. Europe Standard Time", TMappings::None()); },
       "it was written with --time-zone UTC, not Europe/Berlin"},
      {[](TCallbackData& d) { d.Rules = &otherRules; },
       "it was written with other rules: line 2 was \"move $/Shop/src/ -> /\", now "
       "\"move $/Shop/src/ -> src/\""},
  };
  ASSERT_EQ(std::size(cases), StateSettings().size());
  for (const auto& [change, said] : cases) {
    TCallbackData other;
    other.RootIDs = data.RootIDs;
    other.Settings = data.Settings;
    other.Rules = data.Rules;
    change(other);
    EXPECT_EQ(SettingsDifference(state, other), said);
    // What this run would record reads back as it.
    TConversionState recorded = RunSettingsState(other, other);
    EXPECT_EQ(ReadStateSettings(StateText(recorded)), recorded) << said;
  }
}

// The rules as the refusal of an update names them: the first line that differs, a line
// that one text lacks, and rules on one side only. No rules write no line.
TEST(ConversionStateTest, RulesThatDifferAreNamedByTheirFirstLine) {
  const struct {
    const char* was;
    const char* now;
    const char* said;
  } cases[] = {
      {"exclude a\n", "exclude a\n", ""},
      {"exclude a\nexclude b\n", "exclude a\nexclude c\n",
       "it was written with other rules: line 2 was \"exclude b\", now \"exclude c\""},
      {"exclude a\n", "exclude a\nexclude b\n",
       "it was written with other rules: line 2 was no line, now \"exclude b\""},
      {"exclude a\n\texclude b", "exclude a\n",
       "it was written with other rules: line 2 was \"\\texclude b\", now no line"},
      {"exclude a", "exclude a\n",
       "it was written with other rules: a line end after line 1 differs"},
      {"", "exclude a\n", "it was written without --rules"},
      {"exclude a\n", "", "it was written with --rules"},
  };
  for (const auto& c : cases) {
    TConversionState was;
    TConversionState now;
    was.Rules = c.was;
    now.Rules = c.now;
    EXPECT_EQ(SettingsDifference(was, now), c.said) << c.was << " / " << c.now;
    // Read back as written, tabs and line ends included; none, no line at all.
    const std::string text = StateText(was);
    EXPECT_EQ(ReadStateSettings(text)->Rules, was.Rules);
    EXPECT_EQ(text.find("\nrules\t") != std::string::npos, !was.Rules.empty());
  }
}

// The zone and the zones the author map gives are one line, left out without any, so that a
// state of a run without zones keeps its bytes; an update with other zones is refused.
TEST(ConversionStateTest, TheZonesAreRecordedAndAnotherIsNamed) {
  EXPECT_EQ(StateText(RunSettingsState(TRootList(), TRunContext())).find("time-zone"),
            std::string::npos);

  const auto settings = [](const char* zone, const char* authorMap) {
    TMappings mappings;
    mappings.Authors.LoadFromBytes(authorMap);
    TCallbackData data;
    EXPECT_EQ(data.Zones.Resolve(zone, mappings), "") << authorMap;
    return RunSettingsState(data, data);
  };
  const char* const kMap = "ann=Ann <ann@example.com>\tAmerica/New_York\nbob=Bob\ncarl=c\tCET\n";
  const TConversionState recorded = settings("Europe/Berlin", kMap);
  const std::string text = StateText(recorded);
  EXPECT_NE(text.find("\ntime-zone\tEurope/Berlin\tann\tAmerica/New_York\tcarl\tCET\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(ReadStateSettings(text), recorded);

  const struct {
    const char* Zone;
    const char* Map;
    const char* Said;
  } cases[] = {
      {"W. Europe Standard Time", "ANN=a\tAmerica/New_York\ncarl=c\tcet\n", ""},
      {"UTC", kMap, "it was written with --time-zone Europe/Berlin, not UTC"},
      {"Europe/Berlin", "ann=Ann\ncarl=c\tCET\n",
       "authormap.txt gave the user ann the zone America/New_York, not none (none: the zone of "
       "--time-zone)"},
      {"Europe/Berlin", "ann=a\tAmerica/New_York\ncarl=c\tCET\ndave=d\tAsia/Tokyo\n",
       "authormap.txt gave the user dave the zone none, not Asia/Tokyo (none: the zone of "
       "--time-zone)"},
  };
  for (const auto& c : cases) {
    TConversionState now = settings(c.Zone, c.Map);
    now.RootIDs = recorded.RootIDs;
    EXPECT_EQ(SettingsDifference(recorded, now), c.Said) << c.Map;
  }

  // A zone the table does not know is refused, with the line's user named.
  TMappings bad;
  bad.Authors.LoadFromBytes("ann=Ann\tMars/Olympus\n");
  TRunZones zones;
  EXPECT_NE(zones.Resolve("", bad).find("the user ann a zone that is not known"),
            std::string::npos);
}

// Users and extensions of converted revisions keep their mapping; new ones take the map.
TEST(ConversionStateTest, AMappingChangedForAConvertedUserOrExtensionIsNamed) {
  TConversionState state;
  state.Authors = {{"jdoe", "jdoe"}, {"amy", "Amy <a@x>"}};
  state.MimeTypes = {{"c", "text/x-c"}, {"txt", ""}};
  const std::pair<std::string, std::string> cases[] = {
      {"", "a.c=text/x-c\n"},
      {"amy=Amy <a@x>\nnewcomer=New <n@x>\n", "c=text/x-c\npng=image/png\n"},
      {"jdoe=Jane <j@x>\namy=Amy <a@x>\n", "c=text/x-c\n"},
      {"amy=Amy <a@x>\n", "c=text/plain\n"},
      {"amy=Amy <a@x>\n", "c=text/x-c\nTXT=text/plain\n"},
  };
  const std::string said[] = {
      "the author map gives \"amy\" as \"amy\" where the conversion used \"Amy <a@x>\"",
      "",
      "the author map gives \"jdoe\" as \"Jane <j@x>\" where the conversion used \"jdoe\"",
      "the MIME type map gives \"c\" as \"text/plain\" where the conversion used \"text/x-c\"",
      "the MIME type map gives \"txt\" as \"text/plain\" where the conversion used \"\"",
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    TMappings mappings;
    mappings.Authors.LoadFromBytes(cases[i].first);
    mappings.MimeTypes.LoadFromBytes(cases[i].second);
    TCallbackData data;
    data.Mappings = &mappings;
    const std::string difference = MappingDifference(state, data);
    EXPECT_EQ(difference.substr(0, said[i].size()), said[i]) << i;
    EXPECT_EQ(difference.empty(), said[i].empty()) << difference;
    if (!said[i].empty()) {
      EXPECT_NE(difference.find("or convert anew"), std::string::npos);
    }
  }
}

// What a run learned of the client's CRC carries into an update: once the client's CRC is
// known to be no CRC-32, a few check-outs of an update are not taken for damage; once it is
// known to be one, each difference is one at once.
TEST(ConversionStateTest, AnUpdateStartsItsCrcCheckFromWhatWasLearned) {
  TTCFileRecord file;
  file.Name = "a.txt";
  TTCFileRevisionRecord revision;
  revision.Name = "1.1";
  revision.CRC = 12345;
  const TTakenProduct taken;  // no bytes: size 0, and a CRC-32 other than the client's
  struct Case {
    TClientCrc from;
    int takes;
    bool agrees;
    TClientCrc learned;
  };
  const Case cases[] = {
      {TClientCrc::Unknown, 1, false, TClientCrc::Unknown},
      {TClientCrc::Unknown, TContentCheck::kCrcSample, true, TClientCrc::Other},
      {TClientCrc::Other, 1, true, TClientCrc::Other},
      {TClientCrc::Crc32, 1, false, TClientCrc::Crc32},
  };
  for (const Case& c : cases) {
    testing_support::RecordingHost host;
    TCallbackData data;
    data.host = &host;
    TContentCheck check(true, false);
    check.StartFrom(c.from);
    for (int i = 0; i < c.takes; ++i) check.Taken(data, revision, file, taken);
    EXPECT_EQ(check.Finish(data), c.agrees) << static_cast<int>(c.from);
    EXPECT_EQ(check.LearnedCrc(), c.learned) << static_cast<int>(c.from);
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
  // Revision 2 has exactly this time, but its flag is set, so it is passed over.
  EXPECT_EQ(StateGroupAt(state, TPackedTime(5)), 1);  // older than every group: the first
  EXPECT_EQ(StateGroupAt(state, TPackedTime(10)), 1);
  EXPECT_EQ(StateGroupAt(state, TPackedTime(25)), 3);
  EXPECT_EQ(StateGroupAt(state, TPackedTime(99)), 4);
}

}  // namespace
