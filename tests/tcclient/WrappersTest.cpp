/*
 * Runs the client wrappers against simulated repositories and checks the UTF-8 texts, return codes
 * and files that come out. A test that needs other data than the fixture's switches the repository
 * before it makes the calls that depend on it. The enumeration tests hand a Seen through the
 * wrapper's untyped data pointer; the callbacks turn each item into one line there, and their
 * return value decides whether the enumeration goes on. The check-out tests fill a record, pass it
 * to the wrapper and read the results from the same record and from the disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tcclient/TCVcsUtils.h"
#include "tests/tcclient/ClientFixture.h"

namespace {

using tcclient_test::ClientFixture;
using tcclient_test::FixturePath;

class WrappersTest : public ClientFixture {
 protected:
  // A repository written here, for texts the fixtures do not have.
  void UseRepositoryJson(const std::string& json) {
    // The file is written before the switch, so the repository is complete when it is selected.
    testing_support::WriteFile(scratch / "repository.json", json);
    UseRepository(scratch.Path());
  }
};

TEST_F(WrappersTest, TextsComeThroughTheCodePage) {
  ASSERT_EQ(TCVcsInitialize(0), 0);
  // Both strings start with a value that no repository has, so a wrapper that left its output
  // alone would be noticed.
  std::string user = "stale", connection = "stale";
  TCVcsCurrentUserName(user);
  TCVcsCurrentConnection(connection);
  EXPECT_EQ(user, "jürgen");
  EXPECT_EQ(connection, "Build server (simulated)");

  std::vector<std::string> views = {"stale"};
  // Starts outside the valid range; the expected 1 is zero-based and points at "Release 1.x".
  std::int32_t index = -1;
  TCVcsGetViews(views, &index);
  EXPECT_EQ(views, (std::vector<std::string>{"Development", "Release 1.x"}));
  EXPECT_EQ(index, 1);
}

TEST_F(WrappersTest, CharactersTheCodePageLacksBecomeQuestionMarks) {
  // CP1252 has € and é but neither Ł, ☃ nor the two Japanese characters. Replacement goes by
  // character, not by UTF-8 byte: 日本 takes six bytes in UTF-8 and comes back as two question
  // marks.
  UseRepositoryJson(R"({"user": "Łukasz €", "connection": "Schnee ☃ Café",
                    "views": ["Dévélop", "日本"], "activeView": 0})");
  ASSERT_EQ(TCVcsInitialize(0), 0);
  std::string user, connection;
  TCVcsCurrentUserName(user);
  TCVcsCurrentConnection(connection);
  EXPECT_EQ(user, "?ukasz €");
  EXPECT_EQ(connection, "Schnee ? Café");
  std::vector<std::string> views;
  std::int32_t index = -1;
  TCVcsGetViews(views, &index);
  EXPECT_EQ(views, (std::vector<std::string>{"Dévélop", "??"}));
  EXPECT_EQ(index, 0);
}

TEST_F(WrappersTest, FailingCallsAndErrorTexts) {
  UseRepository(FixturePath("tcsim-faults"));
  // Initializing succeeds with this repository; it is the later user name call that fails.
  ASSERT_EQ(TCVcsInitialize(0), 0);
  std::string user = "stale";
  TCVcsCurrentUserName(user);
  EXPECT_EQ(user, "");  // the code -1003 is not turned into text here

  // The first three codes have texts of their own. 42 has none, so its text is built from the
  // number.
  const struct {
    std::int32_t code;
    const char* text;
  } cases[] = {
      {-1003, "Not logged in"},
      {-1002, "Access denied"},
      {-2, "Object not found"},
      {42, "Unknown error 42"},
  };
  for (const auto& c : cases) {
    std::string text = "stale";
    TCVcsErrorString(c.code, text);
    EXPECT_EQ(text, c.text) << c.code;
  }
}

TEST_F(WrappersTest, BrowseHandsBackTheNameWhateverTheAnswer) {
  std::uint32_t id = 0;
  std::string name = "stale";
  EXPECT_TRUE(TCVcsBrowseFolder("Select TC Project or Folder",
                                "Supported entities in this will be converted", "", 0, &id, name,
                                true));
  EXPECT_EQ(id, 1u);
  EXPECT_EQ(name, "Shop");

  {
    // The setting belongs to this block, so the cancel case below starts with its own.
    testing_support::ScopedEnv browse("TCSIM_BROWSE", "3");
    EXPECT_TRUE(TCVcsBrowseFolder("Wählen", "", "", 0, &id, name, true));
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(name, "Überweisung");
  }
  {
    testing_support::ScopedEnv browse("TCSIM_BROWSE", "cancel");
    // Reset because the previous answer left a real name here; the cancelled call must still
    // overwrite it.
    name = "stale";
    EXPECT_FALSE(TCVcsBrowseFolder("c", "p", "", 0, &id, name, true));
    EXPECT_EQ(name, "");
  }
}

// Enumeration callbacks that keep a few values per item as one line.
struct Seen {
  std::vector<std::string> items;
  // Far above the item counts the tests expect, so an enumeration runs to its end unless a test
  // lowers it.
  std::size_t stopAfter = 1000;
};

// The callbacks ask this after adding their item, so the item that reaches the limit is still
// kept: with stopAfter 1 the first item makes 1 < 1 false and ends the enumeration.
bool KeepGoing(Seen* seen) { return seen->items.size() < seen->stopAfter; }

bool OnFolder(void* data, const std::string& Name, const std::string& TCPath, const std::string&,
              std::uint32_t ID, std::uint32_t ParentID, std::int32_t, std::int32_t) {
  // The cast is valid only because the tests pass the address of a Seen as data; the compiler
  // cannot check this.
  auto* seen = static_cast<Seen*>(data);
  seen->items.push_back(Name + "|" + TCPath + "|" + std::to_string(ID) + "|" +
                        std::to_string(ParentID));
  return KeepGoing(seen);
}

// The parameter list has to match the wrapper's callback type in full; values the tests do not
// compare stay unnamed.
bool OnFile(void* data, const std::string& Name, const std::string&, const std::string& LockedBy,
            std::uint32_t ID, std::uint32_t ParentID, std::uint32_t, std::int32_t, std::int32_t,
            std::int32_t, std::int32_t RevisionCount, std::int32_t, std::int32_t, bool, bool) {
  auto* seen = static_cast<Seen*>(data);
  seen->items.push_back(Name + "|" + LockedBy + "|" + std::to_string(ID) + "|" +
                        std::to_string(ParentID) + "|" + std::to_string(RevisionCount));
  return KeepGoing(seen);
}

bool OnRevision(void* data, const std::string& Name, const std::string& Author,
                const std::string& Comments, const std::string&, std::uint32_t ID,
                std::uint32_t ParentID, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t, std::int32_t VerCount, std::int32_t PromoCount) {
  auto* seen = static_cast<Seen*>(data);
  // Comments go in unchanged, so a CR LF inside them shows up in the expected line.
  seen->items.push_back(Name + "|" + Author + "|" + Comments + "|" + std::to_string(ID) + "|" +
                        std::to_string(ParentID) + "|" + std::to_string(VerCount) + "|" +
                        std::to_string(PromoCount));
  return KeepGoing(seen);
}

bool OnLabel(void* data, std::int32_t LabelType, const std::string& Name,
             const std::string& Comments, std::uint32_t ID, std::int32_t) {
  auto* seen = static_cast<Seen*>(data);
  seen->items.push_back(std::to_string(LabelType) + "|" + Name + "|" + Comments + "|" +
                        std::to_string(ID));
  return KeepGoing(seen);
}

TEST_F(WrappersTest, EnumerationsDeliverEveryItemAsUtf8) {
  Seen folders, files, revisions, labels;
  EXPECT_EQ(VcsEnumFolders(1, &OnFolder, &folders, true), 0);
  EXPECT_EQ(VcsEnumFiles(1, &OnFile, &files, true), 0);
  EXPECT_EQ(VcsEnumRevisions(10, &OnRevision, &revisions), 0);
  EXPECT_EQ(VcsEnumLabels(0, 0, 1, &OnLabel, &labels), 0);

  // Only the folders are sorted, so their delivery order is left open, while files, revisions and
  // labels must arrive in the order listed. Strings compare by unsigned bytes, which puts
  // Überweisung, starting with C3 in UTF-8, after web.
  std::sort(folders.items.begin(), folders.items.end());
  EXPECT_EQ(folders.items, (std::vector<std::string>{"src|$/Shop/src|2|1", "web|$/Shop/web|4|1",
                                                     "Überweisung|$/Shop/src/Überweisung|3|2"}));
  // The second number is the parent: besides folder 1 itself, files from folders 3 and 4 below it
  // are delivered.
  EXPECT_EQ(files.items, (std::vector<std::string>{"README.txt||10|1|2", "Zahlung.pas|anna|11|3|1",
                                                   "index.htm||12|4|1", "logo.png||13|4|2"}));
  EXPECT_EQ(revisions.items,
            (std::vector<std::string>{"1.1|jürgen|Erste Fassung\r\nmit Umlauten: äöü|100|10|0|0",
                                      "1.2|anna|Typo|101|10|2|1"}));
  EXPECT_EQ(labels.items, (std::vector<std::string>{"1|REL_1_0|Release 1.0|900",
                                                    "0|REL_1_1|Release 1.1\r\n|901"}));
}

TEST_F(WrappersTest, EnumerationsStopAndFail) {
  Seen first;
  first.stopAfter = 1;
  // A stop asked for by the callback is no error: the result is still 0.
  EXPECT_EQ(VcsEnumFiles(1, &OnFile, &first, true), 0);
  EXPECT_EQ(first.items.size(), 1u);

  Seen none;
  EXPECT_EQ(VcsEnumRevisions(999, &OnRevision, &none), -2);
  UseRepository(FixturePath("tcsim-faults"));
  // The same Seen serves both failing calls, so the one check below shows that neither delivered
  // an item.
  EXPECT_EQ(VcsEnumFiles(2, &OnFile, &none, true), -1002);
  EXPECT_EQ(none.items, std::vector<std::string>{});
}

TEST_F(WrappersTest, ChecksOutIntoAFolder) {
  // A folder name outside ASCII shows that LocalPath goes through the code page.
  const std::string folder = scratch / "Prüfung";
  // The folder has to exist beforehand, as a check-out into a missing one fails. u8path is needed
  // because the string holds UTF-8, which a plain path need not assume on Windows.
  std::filesystem::create_directory(std::filesystem::u8path(folder));
  CheckOutInfoHolder info;
  ASSERT_TRUE(SetCheckOutText(info->Revision, tcabi::kCheckOutRevisionSize, "1.1"));
  ASSERT_TRUE(SetCheckOutText(info->LocalPath, tcabi::kCheckOutLocalPathSize, folder));
  info->Overwrite = 1;
  info->Lock = 0;
  info->Flags = 1;
  std::uint32_t revisionId = 0;
  ASSERT_EQ(VcsCheckOutFile(11, &revisionId, info.get()), 0);
  EXPECT_EQ(revisionId, 110u);
  EXPECT_EQ(CheckOutText(info->Comments), "Erste Fassung\r\nmit Umlauten: äöü");
  EXPECT_EQ(testing_support::ReadFile(testing_support::Join(folder, "Zahlung.pas")),
            "unit Zahlung;\r\nend.\r\n");

  // Errors come back as codes.
  ASSERT_TRUE(SetCheckOutText(info->Revision, tcabi::kCheckOutRevisionSize, "9.9"));
  EXPECT_EQ(VcsCheckOutFile(11, &revisionId, info.get()), -3);
}

TEST_F(WrappersTest, CheckOutReportsTheClientsCodeAndRevision) {
  UseRepository(FixturePath("tcsim-faults"));
  CheckOutInfoHolder info;
  ASSERT_TRUE(SetCheckOutText(info->LocalPath, tcabi::kCheckOutLocalPathSize, scratch.Path()));
  // Lock and Flags need no setting here, since a fresh record has them at zero.
  info->Overwrite = 1;
  std::uint32_t revisionId = 0;
  ASSERT_TRUE(SetCheckOutText(info->Revision, tcabi::kCheckOutRevisionSize, "1.2"));
  EXPECT_EQ(VcsCheckOutFile(10, &revisionId, info.get()), -1001);
  ASSERT_TRUE(SetCheckOutText(info->Revision, tcabi::kCheckOutRevisionSize, "1.3"));
  EXPECT_EQ(VcsCheckOutFile(10, &revisionId, info.get()), 0);
  EXPECT_EQ(revisionId, 555u);
}

}  // namespace
