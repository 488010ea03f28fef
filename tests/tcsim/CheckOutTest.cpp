// TCDVcsCheckOutFile of the stand-in: what lands on disk and what the record says.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/tcsim/StandInHarness.h"

namespace tcsim_test {
namespace {

namespace fs = std::filesystem;
using testing_support::Join;
using testing_support::ReadFile;

// Looks at the owner's write bit alone. perms is a scoped enum without conversion to bool, hence
// the comparison with none.
bool IsReadOnly(const std::string& path) {
  return (fs::status(fs::u8path(path)).permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Each test serves a repository first, then calls Run and looks at three places: the returned
// code, `revision` and `record`, and the files in `out`. GoogleTest builds a new fixture object
// per test, so no files carry over from one test to another, but they do between runs within a
// test.
class CheckOut : public StandInTest {
 protected:
  // Checks revision `name` of `file` out into `folder`; fills `revision` with the reported ID.
  std::int32_t Run(std::uint32_t file, const std::string& name, const std::string& folder,
                   bool overwrite = true) {
    // A new record for each run keeps results of an earlier one from passing as new. It is held in
    // the fixture because the tests read it after Run has returned.
    record = std::make_unique<CheckOutRecord>(name, folder, overwrite);
    // A value no test expects: failed runs must show 0, which proves that the call itself resets
    // the ID.
    revision = 999;
    return client.checkOutFile(file, &revision, &record->info);
  }

  // Null until the first Run, so a test may read it only after that.
  std::unique_ptr<CheckOutRecord> record;
  std::uint32_t revision = 0;
  testing_support::ScratchDir out;
};

TEST_F(CheckOut, WritesTheFileAndItsCompanionAndFillsTheRecord) {
  Serve(FixturePath("tcsim-basic"));
  ASSERT_EQ(Run(12, "1.1", out.Path()), 0);
  EXPECT_EQ(ReadFile(out / "index.htm"), "<html></html>\n");
  EXPECT_EQ(ReadFile(out / "index.css"), "body {}\n");
  EXPECT_EQ(revision, 120u);
  EXPECT_STREQ(record->info.Comments, "Web page");
  EXPECT_STREQ(record->info.Extra, "");
  EXPECT_EQ(record->info.VersionID, 120u);
  EXPECT_EQ(record->info.AssignVersionID, 0u);
}

TEST_F(CheckOut, ContentKindsAndLocalPathWithOrWithoutSeparator) {
  Serve(FixturePath("tcsim-basic"));
  // The expected bytes come from the fixture's own content file, so the comparison holds for
  // binary data too.
  std::string logo = ReadFile(Join(FixturePath("tcsim-basic"), Join("content", "logo-1.bin")));
  std::string withSeparator = out.Path() + "/";
#ifdef _WIN32
  withSeparator = out.Path() + "\\";
#endif
  struct Case {
    std::uint32_t file;
    const char* revision;
    std::string folder;
    const char* name;
    std::string bytes;
  };
  // Revision 1.2 of the logo lands on the file that 1.1 has just written, which works because Run
  // overwrites by default. Its bytes begin with a zero, so the string needs the explicit length 6;
  // without it, it would end up empty.
  for (const Case& c : {Case{13, "1.1", out.Path(), "logo.png", logo},
                        Case{13, "1.2", withSeparator, "logo.png", std::string("\0\1\2\3\4\5", 6)},
                        Case{10, "1.2", withSeparator, "README.txt", "Shop system\r\n"}}) {
    SCOPED_TRACE(std::string(c.name) + " " + c.revision + " in " + c.folder);
    ASSERT_EQ(Run(c.file, c.revision, c.folder), 0);
    EXPECT_EQ(ReadFile(out / c.name), c.bytes);
  }
}

TEST_F(CheckOut, CommentsArriveInTheAnsiCodePage) {
  // Comes before anything is served: with another ANSI code page the umlauts would have other byte
  // values than E4, F6 and FC.
  if (!AnsiIsCp1252()) GTEST_SKIP() << "the expected bytes are CP1252";
  Serve(FixturePath("tcsim-basic"));
  ASSERT_EQ(Run(10, "1.1", out.Path()), 0);
  EXPECT_STREQ(record->info.Comments, "Erste Fassung\r\nmit Umlauten: \xE4\xF6\xFC");
}

TEST_F(CheckOut, ReadOnlyFileIsLeftReadOnlyAndCanBeReplaced) {
  Serve(FixturePath("tcsim-basic"));
  ASSERT_EQ(Run(11, "1.1", out.Path()), 0);
  EXPECT_TRUE(IsReadOnly(out / "Zahlung.pas"));
  // The target is read-only from the first run, so a plain open for writing could fail here; with
  // overwrite the check-out has to get past that and set the state again.
  ASSERT_EQ(Run(11, "1.1", out.Path(), true), 0);
  EXPECT_EQ(ReadFile(out / "Zahlung.pas"), "unit Zahlung;\r\nend.\r\n");
  EXPECT_TRUE(IsReadOnly(out / "Zahlung.pas"));
  // The counterpart: the state belongs to the file in the repository, not to every check-out.
  ASSERT_EQ(Run(10, "1.1", out.Path()), 0);
  EXPECT_FALSE(IsReadOnly(out / "README.txt"));
}

TEST_F(CheckOut, ExistingFileIsReplacedOnlyWithOverwrite) {
  Serve(FixturePath("tcsim-basic"));
  testing_support::WriteFile(out / "README.txt", "old");
  EXPECT_EQ(Run(10, "1.1", out.Path(), false), -4);
  // Run had put 999 here, so the zero was written by the failing call.
  EXPECT_EQ(revision, 0u);
  EXPECT_EQ(ReadFile(out / "README.txt"), "old");
  EXPECT_EQ(client.ErrorString(-4), "File exists");
  EXPECT_EQ(Run(10, "1.1", out.Path(), true), 0);
  EXPECT_EQ(ReadFile(out / "README.txt"), "Shop\r\n");
}

TEST_F(CheckOut, ExistingCompanionFileStopsTheWholeCheckOut) {
  Serve(FixturePath("tcsim-basic"));
  testing_support::WriteFile(out / "index.css", "old");
  EXPECT_EQ(Run(12, "1.1", out.Path(), false), -4);
  // The name index.htm was free, and yet the file is not written: a conflict on the companion must
  // be found before the first file lands, or half a check-out would remain.
  EXPECT_FALSE(fs::exists(fs::u8path(out / "index.htm")));
  EXPECT_EQ(ReadFile(out / "index.css"), "old");
}

TEST_F(CheckOut, FailuresWriteNothingAndReportNoRevision) {
  Serve(FixturePath("tcsim-faults"));
  struct Case {
    std::uint32_t file;
    const char* revision;
    std::string folder;
    std::int32_t code;
  };
  // The cases cover a failure set up in the repository, an unknown revision, an unknown file and a
  // bad target folder. The folder "missing" is not created on the way, which the emptiness check
  // below would notice. All cases share one folder, so a leftover would also fail the cases after
  // it.
  for (const Case& c : {Case{10, "1.2", out.Path(), -1001}, Case{10, "9.9", out.Path(), -3},
                        Case{99, "1.1", out.Path(), -2}, Case{10, "1.1", out / "missing", -5},
                        Case{10, "1.1", "", -5}}) {
    SCOPED_TRACE(std::to_string(c.file) + " " + c.revision + " in '" + c.folder + "'");
    EXPECT_EQ(Run(c.file, c.revision, c.folder), c.code);
    EXPECT_EQ(revision, 0u);
    EXPECT_TRUE(fs::is_empty(fs::u8path(out.Path())));
  }
  EXPECT_EQ(client.ErrorString(-3), "Revision not found");
  EXPECT_EQ(client.ErrorString(-5), "Folder not found");
}

TEST_F(CheckOut, ReportsTheRevisionIdTheRepositoryTellsIt) {
  Serve(FixturePath("tcsim-faults"));
  ASSERT_EQ(Run(10, "1.3", out.Path()), 0);
  // Two IDs for one revision: the output parameter carries the reported 555, the record the
  // revision's own 102.
  EXPECT_EQ(revision, 555u);
  EXPECT_EQ(record->info.VersionID, 102u);
  EXPECT_EQ(ReadFile(out / "a.txt"), "c\n");
}

TEST_F(CheckOut, NonAsciiNamesFindTheirRevisionAndLandUnderTheirName) {
  if (!AnsiIsCp1252()) GTEST_SKIP() << "the expected bytes are CP1252";
  ServeJson(R"({"folders": [{"id": 1, "name": "P"}],
    "files": [{"id": 10, "parent": 1, "name": "Gr\u00f6\u00dfe.txt",
               "revisions": [{"id": 100, "name": "v\u00e9", "text": "x",
                              "also": [{"name": "\u00c4.txt", "base64": "eQ=="}]}]}]})");
  ASSERT_EQ(Run(10, "v\xE9", out.Path()), 0);
  // The literal is split after \x9F because the e that follows would otherwise count as a hex
  // digit of the escape.
  EXPECT_EQ(ReadFile(out / "Gr\xC3\xB6\xC3\x9F"
                           "e.txt"),
            "x");
  EXPECT_EQ(ReadFile(out / "\xC3\x84.txt"), "y");
}

// Independent of the stand-in's table-driven sum.
std::uint32_t BitwiseCrc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

TEST_F(CheckOut, ContentFileLargerThanOneChunkIsCopiedWhole) {
  std::string folder = ServeJson(R"({"folders": [{"id": 1, "name": "P"}],
    "files": [{"id": 10, "parent": 1, "name": "big.bin",
               "revisions": [{"id": 100, "name": "1.1", "content": "big-source.bin"}]}]})");
  // 3 * 1048576 + 7 = 3145735 bytes, so a copy in blocks of any power of two from 8 bytes up ends
  // with a partial block.
  std::string bytes(3 * (1 << 20) + 7, '\0');
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (char& c : bytes) c = static_cast<char>(random());
  testing_support::WriteFile(Join(folder, "big-source.bin"), bytes);

  auto revisions = EnumRevisions(client, 10);
  ASSERT_EQ(revisions.items.size(), 1u);
  EXPECT_EQ(revisions.items[0].originalSize, static_cast<std::int32_t>(bytes.size()));
  // The record carries the sum as a signed number; the cast compares the 32 bits, whatever the
  // sign.
  EXPECT_EQ(static_cast<std::uint32_t>(revisions.items[0].crc), BitwiseCrc32(bytes));
  ASSERT_EQ(Run(10, "1.1", out.Path()), 0);
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes of binary data.
  EXPECT_TRUE(ReadFile(out / "big.bin") == bytes);
}

TEST_F(CheckOut, ContentFileChangedBetweenCallsIsReadAgain) {
  // Both revisions name the same content file, so a change to it has to show in both.
  std::string folder = ServeJson(R"({"folders": [{"id": 1, "name": "P"}],
    "files": [{"id": 10, "parent": 1, "name": "a.txt",
               "revisions": [{"id": 100, "name": "1.1", "content": "shared.txt"},
                             {"id": 101, "name": "1.2", "content": "shared.txt"}]}]})");
  const std::string source = Join(folder, "shared.txt");
  // Each step changes the bytes; the size stays the same in the second, so that only the time
  // tells the change.
  struct Step {
    std::string bytes;
    int secondsLater;
  };
  for (const Step& step : {Step{"first", 0}, Step{"other", 5}, Step{"longer text", 10}}) {
    SCOPED_TRACE(step.bytes);
    testing_support::WriteFile(source, step.bytes);
    // The time is set explicitly, five seconds apart per step, because two quick writes could
    // otherwise get the same time stamp. "first" and "other" both have 5 bytes, so there the size
    // gives no hint.
    fs::last_write_time(fs::u8path(source),
                        fs::file_time_type::clock::now() + std::chrono::seconds(step.secondsLater));
    auto revisions = EnumRevisions(client, 10);
    ASSERT_EQ(revisions.items.size(), 2u);
    EXPECT_EQ(static_cast<std::uint32_t>(revisions.items[1].crc), BitwiseCrc32(step.bytes));
    EXPECT_EQ(revisions.items[1].originalSize, static_cast<std::int32_t>(step.bytes.size()));
    for (const char* name : {"1.1", "1.2"}) {
      ASSERT_EQ(Run(10, name, out.Path()), 0);
      EXPECT_EQ(ReadFile(out / "a.txt"), step.bytes);
    }
  }
}

#ifndef _WIN32
TEST_F(CheckOut, LinkAtTheTargetNameIsReplacedNotFollowed) {
  Serve(FixturePath("tcsim-basic"));
  testing_support::ScratchDir elsewhere;
  testing_support::WriteFile(elsewhere / "README.txt", "not ours");
  fs::create_symlink(fs::u8path(elsewhere / "README.txt"), fs::u8path(out / "README.txt"));
  // Without overwrite the link counts as an existing file, like a regular one.
  EXPECT_EQ(Run(10, "1.1", out.Path(), false), -4);
  ASSERT_EQ(Run(10, "1.1", out.Path(), true), 0);
  // is_symlink looks at the entry itself. Reading the content alone would not tell a new file from
  // one written through the link, hence also the check of the link's old target.
  EXPECT_FALSE(fs::is_symlink(fs::u8path(out / "README.txt")));
  EXPECT_EQ(ReadFile(out / "README.txt"), "Shop\r\n");
  EXPECT_EQ(ReadFile(elsewhere / "README.txt"), "not ours");
}
#endif

}  // namespace
}  // namespace tcsim_test
