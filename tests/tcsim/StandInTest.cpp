// The stand-in client seen through its entry points: texts, enumerations, injected failures.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/tcsim/StandInHarness.h"

namespace tcsim_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// The order of delivery is kept, so comparing with `ElementsAre` checks the sequence as well as
// the set of IDs.
template <typename Item>
std::vector<std::uint32_t> Ids(const Enumerated<Item>& e) {
  std::vector<std::uint32_t> ids;
  for (const Item& item : e.items) ids.push_back(item.id);
  return ids;
}

class StandIn : public StandInTest {};

TEST_F(StandIn, BasicFixtureAnswersInTheAnsiCodePage) {
  if (!AnsiIsCp1252()) GTEST_SKIP() << "the expected bytes are CP1252";
  Serve(FixturePath("tcsim-basic"));
  EXPECT_EQ(client.initialize(0, 1, 0), 0);
  EXPECT_EQ(UserName(), "j\xFCrgen");

  std::vector<char> connection(tcabi::kConnectionSize, '\0');
  EXPECT_EQ(client.currentConnection(connection.data()), 0);
  EXPECT_STREQ(connection.data(), "Build server (simulated)");

  // The views arrive in one buffer, separated by carriage returns, and the index counts from 0: 1
  // means "Release 1.x". It starts at -1, a value that the call has to replace for the test to
  // pass.
  std::vector<char> views(tcabi::kViewsSize, '\0');
  std::int32_t index = -1;
  EXPECT_EQ(client.getViews(views.data(), &index), 0);
  EXPECT_STREQ(views.data(), "Development\rRelease 1.x");
  EXPECT_EQ(index, 1);
}

// An empty JSON object is a valid repository. The user, the views and the index get default
// values, but no root folder is made up: ID 1 is as unknown here as any other and gives -2.
TEST_F(StandIn, EmptyRepositoryGivesTheDefaults) {
  ServeJson("{}");
  EXPECT_EQ(client.initialize(0, 1, 0), 0);
  EXPECT_EQ(UserName(), "tcsim");
  std::vector<char> views(tcabi::kViewsSize, '\0');
  std::int32_t index = -1;
  client.getViews(views.data(), &index);
  EXPECT_STREQ(views.data(), "Default");
  EXPECT_EQ(index, 0);
  EXPECT_EQ(EnumLabels(client).items.size(), 0u);
  EXPECT_EQ(EnumFolders(client, 1).code, -2);
}

TEST_F(StandIn, FoldersBelowARootComeParentsFirst) {
  if (!AnsiIsCp1252()) GTEST_SKIP() << "the expected bytes are CP1252";
  Serve(FixturePath("tcsim-basic"));
  auto all = EnumFolders(client, 1);
  EXPECT_EQ(all.code, 0);
  EXPECT_TRUE(all.callbackPassedThrough);
  // The root itself is not delivered, just what lies below it. This is an ASSERT because the lines
  // that follow index into the items.
  ASSERT_THAT(Ids(all), ElementsAre(2, 3, 4));
  const FolderItem& deep = all.items[1];
  // The literal is split because a hex escape takes in all the hex digits after it: unsplit, the
  // "be" of the name would become part of the escape.
  EXPECT_EQ(deep.name,
            "\xDC"
            "berweisung");
  EXPECT_EQ(deep.path,
            "$/Shop/src/\xDC"
            "berweisung");
  // A folder without a local path gets an empty string and not a null pointer, which the harness
  // would have turned into "<null>".
  EXPECT_EQ(deep.local, "");
  EXPECT_EQ(deep.parent, 2u);
  EXPECT_EQ(deep.folderCount, 0);
  EXPECT_EQ(deep.fileCount, 1);
  EXPECT_EQ(all.items[0].folderCount, 1);
  EXPECT_EQ(all.items[2].path, "$/Shop/web");
  EXPECT_EQ(all.items[2].fileCount, 2);

  EXPECT_THAT(Ids(EnumFolders(client, 2)), ElementsAre(3));
  // A known folder with nothing below it gives an empty list, whereas an unknown root gives the
  // code -2.
  EXPECT_TRUE(EnumFolders(client, 3).items.empty());
  EXPECT_EQ(EnumFolders(client, 99).code, -2);
  EXPECT_EQ(client.ErrorString(-2), "Object not found");
}

TEST_F(StandIn, FolderListedBeforeItsParentStillComesAfterIt) {
  ServeJson(R"({"folders": [
    {"id": 5, "parent": 6, "name": "grandchild"},
    {"id": 6, "parent": 1, "name": "child"},
    {"id": 7, "parent": 1, "name": "sibling"},
    {"id": 1, "parent": 0, "name": "P", "path": "$/Elsewhere"}]})");
  auto e = EnumFolders(client, 1);
  // The walk goes depth first: child 6, then 5 below it, then sibling 7. A walk level by level
  // would give 6, 7, 5, which also puts parents first, and the order of the list would start with
  // 5.
  EXPECT_THAT(Ids(e), ElementsAre(6, 5, 7));
  // A given path is the folder's own; the paths below it are still made from names.
  EXPECT_EQ(e.items[1].path, "$/P/child/grandchild");
}

TEST_F(StandIn, FilesBelowARootComeInListOrder) {
  Serve(FixturePath("tcsim-basic"));
  auto all = EnumFiles(client, 1);
  EXPECT_EQ(all.code, 0);
  ASSERT_THAT(Ids(all), ElementsAre(10, 11, 12, 13));
  EXPECT_THAT(Ids(EnumFiles(client, 4)), ElementsAre(12, 13));
  // Files in subfolders count as below the root: file 11 lies in folder 3, which is itself below
  // folder 2.
  EXPECT_THAT(Ids(EnumFiles(client, 2)), ElementsAre(11));
  EXPECT_EQ(EnumFiles(client, 77).code, -2);

  const FileItem& logo = all.items[3];
  EXPECT_EQ(logo.name, "logo.png");
  EXPECT_EQ(logo.parent, 4u);
  EXPECT_EQ(logo.modified, 0x38754000);  // 2008-03-21T08:00:00, its last revision
  EXPECT_EQ(logo.timestamp, 0x38754000);
  // A file reports the size of its last revision. The revisions of this one have 24 and then 6
  // bytes, as the next test shows.
  EXPECT_EQ(logo.compressedSize, 6);
  EXPECT_EQ(logo.revisionCount, 2);
  EXPECT_EQ(logo.shareCount, 1);
  EXPECT_EQ(logo.status, 0);
  EXPECT_EQ(logo.isVirtual, 0);
  EXPECT_EQ(logo.frozen, 0);
  EXPECT_EQ(all.items[1].lockedBy, "anna");
  EXPECT_EQ(all.items[0].local, "C:\\Work\\Shop\\README.txt");
}

TEST_F(StandIn, RevisionsCarrySizeCrcAndPackedTime) {
  if (!AnsiIsCp1252()) GTEST_SKIP() << "the expected bytes are CP1252";
  Serve(FixturePath("tcsim-basic"));
  auto logo = EnumRevisions(client, 13);
  ASSERT_EQ(logo.items.size(), 2u);
  const RevisionItem& fromFile = logo.items[0];
  EXPECT_EQ(fromFile.id, 130u);
  EXPECT_EQ(fromFile.parent, 13u);
  EXPECT_EQ(fromFile.originalSize, 24);
  EXPECT_EQ(fromFile.compressedSize, 24);
  // The interface carries the CRC as a signed number. A value with its top bit set, such as this
  // one, arrives negative, so it is cast before the comparison with the unsigned constant.
  EXPECT_EQ(static_cast<std::uint32_t>(fromFile.crc), 0xDCB1D198u);
  const RevisionItem& base64 = logo.items[1];
  EXPECT_EQ(base64.originalSize, 6);
  EXPECT_EQ(static_cast<std::uint32_t>(base64.crc), 0x30EBCF4Au);
  EXPECT_EQ(base64.author, "bert");

  auto readme = EnumRevisions(client, 10);
  ASSERT_EQ(readme.items.size(), 2u);
  // Line breaks inside a comment reach the client as CR LF, and the umlauts as one byte each in
  // the ANSI code page.
  EXPECT_EQ(readme.items[0].comments, "Erste Fassung\r\nmit Umlauten: \xE4\xF6\xFC");
  EXPECT_EQ(readme.items[0].author, "j\xFCrgen");
  EXPECT_EQ(readme.items[0].modified, 0x386E4BD5);  // 2008-03-14T09:30:42
  EXPECT_EQ(readme.items[0].timestamp, 0x386E4BD5);
  EXPECT_EQ(readme.items[1].verCount, 2);
  EXPECT_EQ(readme.items[1].promoCount, 1);
  EXPECT_EQ(EnumRevisions(client, 4).code, -2);  // a folder's ID is no file's
}

TEST_F(StandIn, LabelsComeInListOrder) {
  Serve(FixturePath("tcsim-basic"));
  auto labels = EnumLabels(client);
  EXPECT_EQ(labels.code, 0);
  ASSERT_THAT(Ids(labels), ElementsAre(900, 901));
  EXPECT_EQ(labels.items[0].type, 1);
  EXPECT_EQ(labels.items[0].name, "REL_1_0");
  EXPECT_EQ(labels.items[1].type, 0);
  // The line break at the end of the comment is part of the text and is not trimmed.
  EXPECT_EQ(labels.items[1].comments, "Release 1.1\r\n");
}

// Stopping early is no error for the client. The limits lie below what the fixture holds (three
// folders, four files, two revisions of file 10, two labels), so a library that ignored the answer
// would deliver too many items and fail here.
TEST_F(StandIn, CallbackAnsweringFalseEndsEnumerationWithCodeZero) {
  Serve(FixturePath("tcsim-basic"));
  struct Outcome {
    std::int32_t code;
    std::size_t delivered;
  };
  // The enumerations return four different types. Reducing them to the code and the count lets one
  // table of cases hold all of them.
  auto outcome = [](const auto& e) { return Outcome{e.code, e.items.size()}; };
  struct Case {
    const char* kind;
    std::size_t stopAfter;
    std::function<Outcome(std::size_t)> run;
  };
  for (const Case& c :
       {Case{"folders", 1, [&](std::size_t n) { return outcome(EnumFolders(client, 1, n)); }},
        Case{"files", 2, [&](std::size_t n) { return outcome(EnumFiles(client, 1, n)); }},
        Case{"revisions", 1, [&](std::size_t n) { return outcome(EnumRevisions(client, 10, n)); }},
        Case{"labels", 1, [&](std::size_t n) { return outcome(EnumLabels(client, n)); }}}) {
    SCOPED_TRACE(c.kind);
    Outcome o = c.run(c.stopAfter);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.delivered, c.stopAfter);
  }
}

TEST_F(StandIn, InjectedErrorsComeBeforeAnyItemAndHaveTheirTexts) {
  Serve(FixturePath("tcsim-faults"));
  EXPECT_EQ(client.initialize(0, 1, 0), 0);
  // The injected failure belongs to one root. File 10 is still found from root 1, so the error of
  // folder 2 does not spread to an enumeration that starts above it.
  auto failing = EnumFiles(client, 2);
  EXPECT_EQ(failing.code, -1002);
  EXPECT_TRUE(failing.items.empty());
  EXPECT_THAT(Ids(EnumFiles(client, 1)), ElementsAre(10));

  // The buffer is filled with a known letter to show that a failing call leaves its first byte
  // alone. `UserName` would hide this, since it returns just the code.
  std::vector<char> user(tcabi::kUserNameSize, 'Z');
  EXPECT_EQ(client.currentUserName(user.data()), -1003);
  EXPECT_EQ(user[0], 'Z');

  // The invalid time is delivered as it stands, and the file takes its last revision's.
  auto revisions = EnumRevisions(client, 10);
  ASSERT_EQ(revisions.items.size(), 4u);
  EXPECT_EQ(revisions.items[3].modified, 0);
  EXPECT_EQ(EnumFiles(client, 1).items.at(0).modified, 0);

  struct Text {
    std::int32_t code;
    const char* text;
  };
  // A code without a text of its own gets a general message with the number in it, and that holds
  // for positive codes too.
  for (const Text& t :
       {Text{-1001, "Archive is damaged"}, Text{-1002, "Access denied"},
        Text{-1003, "Not logged in"}, Text{-2, "Object not found"}, Text{-3, "Revision not found"},
        Text{-4, "File exists"}, Text{-5, "Folder not found"}, Text{-77, "Unknown error -77"},
        Text{5, "Unknown error 5"}}) {
    EXPECT_EQ(client.ErrorString(t.code), t.text);
  }
}

// Errors for the enumerations of folders and revisions are keyed by the ID asked for, written as a
// string because JSON keys are strings; the other three apply to the call as a whole. The code of
// `initialize` does not carry over: the later calls answer with their own codes although it
// failed.
TEST_F(StandIn, InjectedCodesOfEveryKind) {
  ServeJson(R"({"folders": [{"id": 1, "name": "P"}, {"id": 2, "parent": 1, "name": "S"}],
    "files": [{"id": 10, "parent": 2, "name": "f", "revisions": [{"id": 100, "name": "1.1"}]}],
    "labels": [{"id": 900, "name": "L"}],
    "errors": {"initialize": -11, "currentConnection": -12, "enumLabels": -13,
               "enumFolders": {"1": -14}, "enumRevisions": {"10": -15}}})");
  EXPECT_EQ(client.initialize(0, 1, 0), -11);
  std::vector<char> connection(tcabi::kConnectionSize, '\0');
  EXPECT_EQ(client.currentConnection(connection.data()), -12);
  auto labels = EnumLabels(client);
  EXPECT_EQ(labels.code, -13);
  EXPECT_TRUE(labels.items.empty());
  auto folders = EnumFolders(client, 1);
  EXPECT_EQ(folders.code, -14);
  EXPECT_TRUE(folders.items.empty());
  auto revisions = EnumRevisions(client, 10);
  EXPECT_EQ(revisions.code, -15);
  EXPECT_TRUE(revisions.items.empty());
  EXPECT_EQ(EnumFiles(client, 1).items.size(), 1u);  // other kinds and roots are untouched
}

TEST_F(StandIn, BrokenRepositoryFailsEveryCallAndSaysWhy) {
  struct Case {
    const char* json;  // null: no repository.json at all
    const char* problem;
  };
  for (const Case& c :
       {Case{"{\n  \"user\": \"a\",\n  \"views\": [\"x\" \"y\"]\n}", "line 3, column 19"},
        Case{"{\"files\": [{\"id\": \"ten\"}]}", "files[0].id"}, Case{nullptr, "file not found"}}) {
    SCOPED_TRACE(c.problem);
    // The scratch folder itself serves as the folder without a repository: `ServeJson` writes into
    // subfolders, so no repository.json lies directly in it.
    std::string folder = c.json ? ServeJson(c.json) : scratch.Path();
    if (!c.json) Serve(folder);
    EXPECT_EQ(client.initialize(0, 1, 0), -1);
    EXPECT_EQ(UserName(), "code -1");
    std::vector<char> views(tcabi::kViewsSize, '\0');
    std::int32_t index = 0;
    EXPECT_EQ(client.getViews(views.data(), &index), -1);
    EXPECT_EQ(EnumFolders(client, 1).code, -1);
    EXPECT_EQ(EnumFiles(client, 1).code, -1);
    EXPECT_EQ(EnumRevisions(client, 10).code, -1);
    EXPECT_EQ(EnumLabels(client).code, -1);
    // The entry points return nothing but -1, so the text for that code is where a user learns
    // which file is at fault and why.
    std::string message = client.ErrorString(-1);
    EXPECT_THAT(message, HasSubstr(testing_support::Join(folder, "repository.json")));
    EXPECT_THAT(message, HasSubstr(c.problem));
  }
}

// The message once named the file without the reason.
TEST_F(StandIn, MissingContentFileIsNamedWithItsReasonWhenTheRepositoryLoads) {
  // The wording comes from the operating system and differs between platforms, so it is asked for
  // here and not written out.
  const std::string noSuchFile =
      std::make_error_code(std::errc::no_such_file_or_directory).message();
  for (const auto& [content, reason] :
       {std::pair<std::string, std::string>{"gone.bin", noSuchFile}, {"sub", "not a file"}}) {
    const std::string folder = ServeJson(R"({"folders": [{"id": 1, "name": "P"}],
      "files": [{"id": 10, "parent": 1, "name": "f",
                 "revisions": [{"id": 100, "name": "1.1", "content": ")" +
                                         content + R"("}]}]})");
    // The folder must exist before the first client call, which is when the repository is loaded.
    // Without it "sub" would be reported as missing and not as something other than a file.
    // `ServeJson` itself loads nothing, so creating the folder after it is early enough.
    std::filesystem::create_directory(
        std::filesystem::u8path(testing_support::Join(folder, "sub")));
    EXPECT_EQ(client.initialize(0, 1, 0), -1);
    EXPECT_THAT(client.ErrorString(-1), HasSubstr(content + ": " + reason));
  }
}

// The entry points take no buffer length and have to keep to the sizes that the interface sets.
// The long text exceeds all four of them, so what arrives must be size - 1 characters and a
// terminator.
TEST_F(StandIn, TextsAreCutToTheirBuffers) {
  std::string longText(70000, 'x');
  ServeJson("{\"user\": \"" + longText + "\", \"connection\": \"" + longText +
            "\", \"views\": [\"" + longText + "\"], \"errorTexts\": {\"-9\": \"" + longText +
            "\"}}");
  struct Case {
    const char* what;
    std::size_t size;
    std::function<void(char*)> call;
  };
  std::int32_t index = 0;
  for (const Case& c :
       {Case{"user", tcabi::kUserNameSize, [&](char* b) { client.currentUserName(b); }},
        Case{"connection", tcabi::kConnectionSize, [&](char* b) { client.currentConnection(b); }},
        Case{"views", tcabi::kViewsSize, [&](char* b) { client.getViews(b, &index); }},
        Case{"error", tcabi::kErrorStringSize, [&](char* b) { client.errorString(-9, b); }}}) {
    SCOPED_TRACE(c.what);
    // Sixteen guard bytes follow the permitted size. The first of them, at index `c.size`, would
    // be changed by a terminator written one place too far.
    std::vector<char> buffer(c.size + 16, '#');
    c.call(buffer.data());
    EXPECT_EQ(std::string(buffer.data()), std::string(c.size - 1, 'x'));
    EXPECT_EQ(buffer[c.size], '#');
  }
}

TEST_F(StandIn, CharactersTheCodePageLacksBecomeQuestionMarks) {
  if (!AnsiIsCp1252()) GTEST_SKIP() << "the expected bytes are CP1252";
  ServeJson("{\"user\": \"\xE2\x9C\x93 ok \xE2\x82\xAC\"}");  // check mark, euro sign
  // The check mark takes three bytes in UTF-8 but gives a single question mark, so characters are
  // replaced and not bytes. The euro sign exists in CP1252, as 80.
  EXPECT_EQ(UserName(), "? ok \x80");
}

// The date fills the upper 16 bits and the time the lower. For label 2 the date is (2008 - 1980)
// << 9 | 3 << 5 | 14 = 0x386E and the time 9 << 11 | 30 << 5 | 42 / 2 = 0x4BD5. Seconds are stored
// halved, so 43 gives the same value as 42. A "dosTime" wins over "time" and is delivered
// unchanged, and a label with neither gets 0.
TEST_F(StandIn, TimesArePackedTheDosWay) {
  ServeJson(R"({"labels": [
    {"id": 1, "time": "1980-01-01T00:00:00"},
    {"id": 2, "time": "2008-03-14T09:30:42"},
    {"id": 3, "time": "2008-03-14T09:30:43"},
    {"id": 4, "time": "2107-12-31T23:59:59"},
    {"id": 5, "time": "2008-03-14T09:30:42", "dosTime": -5},
    {"id": 6, "dosTime": 0},
    {"id": 7}]})");
  auto labels = EnumLabels(client);
  ASSERT_EQ(labels.items.size(), 7u);
  // The year 2107 is the last that seven bits can hold, 127 after 1980. It sets the top bit, so
  // the constant needs the cast to the signed type.
  const std::int32_t expected[] = {
      0x00210000, 0x386E4BD5, 0x386E4BD5, static_cast<std::int32_t>(0xFF9FBF7Du), -5, 0, 0};
  for (std::size_t i = 0; i < labels.items.size(); ++i) {
    EXPECT_EQ(labels.items[i].timestamp, expected[i]) << "label " << labels.items[i].id;
  }
}

TEST_F(StandIn, ReloadsOnlyWhenTheRepositoryChangesOrIsReleased) {
  std::string first = ServeJson(R"({"user": "aaa"})");
  std::string json = testing_support::Join(first, "repository.json");
  fs::path path = fs::u8path(json);
  // A whole second: a time that every platform's setter keeps exactly.
  const auto time = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(path));
  fs::last_write_time(path, time);
  EXPECT_EQ(UserName(), "aaa");

  // Same size and time: the loaded copy stays until the release.
  testing_support::WriteFile(json, R"({"user": "bbb"})");
  // Writing the file changed its time, so the old one is put back. Since "aaa" and "bbb" are
  // equally long, nothing about the file but its content now differs.
  fs::last_write_time(path, time);
  EXPECT_EQ(UserName(), "aaa");
  EXPECT_EQ(client.release(), 0);
  EXPECT_EQ(UserName(), "bbb");

  // One letter more changes the size, so the reload does not depend on how finely the file system
  // records times.
  testing_support::WriteFile(json, R"({"user": "cccc"})");
  EXPECT_EQ(UserName(), "cccc");

  ServeJson(R"({"user": "second"})");
  EXPECT_EQ(UserName(), "second");
  // Going back to the first folder must bring its content again and not that of the repository
  // loaded in between.
  Serve(first);
  EXPECT_EQ(UserName(), "cccc");
}

// The variable is asked first: "cancel" refuses, and a number picks the folder with that ID and
// takes its name from the repository. Without the variable the repository's "browse" decides,
// where null also means cancel and an ID alone is completed with the folder's name.
TEST_F(StandIn, BrowseAnswersFromEnvironmentThenRepository) {
  if (!AnsiIsCp1252()) GTEST_SKIP() << "the expected bytes are CP1252";
  struct Case {
    const char* env;         // TCSIM_BROWSE, or null
    const char* repository;  // a fixture name, or JSON
    std::uint8_t result;
    std::uint32_t id;
    const char* text;
  };
  const char* kEmptyBrowse = R"({"folders": [{"id": 4, "name": "web"}], "browse": null})";
  const char* kIdOnly = R"({"folders": [{"id": 4, "name": "web"}], "browse": {"id": 4}})";
  for (const Case& c :
       {Case{"cancel", "tcsim-basic", 0, 0, "untouched"},
        Case{"3", "tcsim-basic", 1, 3,
             "\xDC"
             "berweisung"},
        Case{nullptr, "tcsim-basic", 1, 1, "Shop"}, Case{nullptr, kEmptyBrowse, 0, 0, "untouched"},
        Case{nullptr, kIdOnly, 1, 4, "web"}}) {
    SCOPED_TRACE(std::string(c.env ? c.env : "-") + " " + c.repository);
    // A fixture name does not begin with a brace, so the first character tells JSON text from a
    // name.
    if (c.repository[0] == '{') {
      ServeJson(c.repository);
    } else {
      Serve(FixturePath(c.repository));
    }
    // This override lasts for one round of the loop, so a case without a value is not answered by
    // the one before it.
    testing_support::ScopedEnv env("TCSIM_BROWSE",
                                   c.env ? std::optional<std::string>(c.env) : std::nullopt);
    std::vector<char> name(tcabi::kBrowseNameSize, '\0');
    // The text shows whether the call wrote a name: after a cancel it must still be there.
    std::strcpy(name.data(), "untouched");
    std::uint32_t id = 0;
    EXPECT_EQ(client.browseFolder(u"Select", u"Prompt", u"", 0, &id, name.data(), 1), c.result);
    EXPECT_EQ(id, c.id);
    EXPECT_STREQ(name.data(), c.text);
  }
}

#ifndef _WIN32
// Elsewhere than Windows there is no dialog to show.
TEST_F(StandIn, BrowseWithoutAnswerCancels) {
  // Neither source has an answer: the fixture class keeps the variable unset, and this repository
  // has no "browse" at all, unlike the null in the test above.
  ServeJson(R"({"folders": [{"id": 4, "name": "web"}]})");
  std::vector<char> name(tcabi::kBrowseNameSize, '\0');
  std::uint32_t id = 0;
  EXPECT_EQ(client.browseFolder(u"", u"", u"", 0, &id, name.data(), 1), 0);
}
#endif

TEST(StandInLibraries, VariantWithoutBrowseLacksOnlyThatEntryPoint) {
  Client full;
  // Loading succeeds although an entry point is missing, because the constructor of `Client` does
  // not check the pointers that it binds. The loop then makes sure that the other eleven are
  // present in both builds.
  Client variant(testing_support::Join(testing_support::BinDir(), "nobrowse"));
  for (const Client* c : {&full, &variant}) {
    EXPECT_TRUE(c->initialize && c->currentUserName && c->currentConnection && c->getViews &&
                c->errorString && c->release && c->enumFolders && c->enumFiles &&
                c->enumRevisions && c->enumLabels && c->checkOutFile);
  }
  EXPECT_NE(full.browseFolder, nullptr);
  EXPECT_EQ(variant.browseFolder, nullptr);
}

// The default repository is looked for beside the library file, so the libraries are copied to a
// folder where the test can place one. The user name comes from one library and the labels from
// the other, which shows that both find it.
TEST(StandInLibraries, WithoutTheVariableServesTheRepositoryBesideTheLibrary) {
  testing_support::ScratchDir dir;
  for (const char* name : {"GPVMain.Dll", "GPVCCore.Dll"}) {
    fs::copy_file(fs::u8path(testing_support::Join(testing_support::BinDir(), name)),
                  fs::u8path(dir / name));
  }
  fs::create_directory(fs::u8path(dir / "repository"));
  testing_support::WriteFile(testing_support::Join(dir / "repository", "repository.json"),
                             R"({"user": "beside", "labels": [{"id": 3}]})");
  // A value set outside the test would win over the folder beside the library, so it is removed
  // before the first call.
  testing_support::ScopedEnv unset("TCSIM_REPOSITORY", std::nullopt);
  // Declared after `dir`, the client is destroyed before it. The order matters on Windows, where
  // the file of a library that is still loaded cannot be deleted.
  Client client(dir.Path());
  std::vector<char> user(tcabi::kUserNameSize, '\0');
  EXPECT_EQ(client.currentUserName(user.data()), 0);
  EXPECT_STREQ(user.data(), "beside");
  EXPECT_EQ(EnumLabels(client).items.size(), 1u);
}

}  // namespace
}  // namespace tcsim_test
