/*
 * Exercises the file functions and handle classes on real files, with a scratch folder for each
 * test that needs one. Content usually goes in through one route and is checked through another,
 * such as OutputFile against ReadFile, so that a handle is not its own witness. Failures are
 * compared as message text caught by FileErrorOf. Ownership is probed from outside: a second
 * OutputFile on a path fails while the first is open, and a PrivateFolder's directory is gone once
 * its holder is.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::FileError;
using testing_support::Join;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

// Test paths are UTF-8 strings; on Windows a path built straight from a std::string would be read
// in the ANSI code page instead.
fs::path U8(const std::string& path) { return fs::u8path(path); }

void MakeReadOnly(const std::string& path) {
  // Takes away just the write bits and leaves the rest. On a POSIX folder this stops entries from
  // being added or removed, unless the user is root.
  fs::permissions(U8(path),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// The message of the FileError that `action` throws, or nullopt.
template <typename Action>
std::optional<std::string> FileErrorOf(Action action) {
  // Other exception types pass through and fail the test in gtest. The text is copied out because
  // the exception ends with its handler.
  try {
    action();
  } catch (const FileError& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

TEST(FilesTest, OutputThenInputRoundTripsBytes) {
  ScratchDir dir;
  const std::string path = dir / "dätä €.bin";
  WriteFile(path, "old content that is longer than the new one");
  std::string bytes;
  // Since 7 and 256 share no factor, the low byte runs through all 256 values before it repeats,
  // zero and line ends included, so any text translation would show up.
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7);
  {
    platform::OutputFile out(path);
    // Three sizes in one file: 5 bytes, the other 99995, then none, which must add nothing.
    out.Write(bytes.data(), 5);
    out.Write(bytes.data() + 5, bytes.size() - 5);
    out.Write(bytes.data(), 0);
    out.Close();
    out.Close();  // a second close does nothing
  }
  platform::InputFile in(path);
  EXPECT_EQ(in.Size(), bytes.size());
  std::string read;
  // Smaller than the file, so the loop needs 24 full reads (98304 bytes) and one of 1696 before a
  // count of 0 ends it.
  char chunk[4096];
  while (std::size_t count = in.Read(chunk, sizeof chunk)) read.append(chunk, count);
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(in.Read(chunk, sizeof chunk), 0u);
  // Mapped, the same bytes, also once moved; an exact number of pages ends where it should.
  platform::MappedFile mapped(path);
  const platform::MappedFile moved = std::move(mapped);
  EXPECT_EQ(moved.Bytes(), bytes);
  EXPECT_TRUE(mapped.Bytes().empty());
  const std::string pages = dir / "pages";
  // 65536 is 16 pages of 4096 bytes, so no zero-filled rest of a page follows the content to mark
  // its end.
  WriteFile(pages, std::string(65536, 'p'));
  EXPECT_EQ(platform::MappedFile(pages).Bytes(), std::string(65536, 'p'));
}

TEST(FilesTest, EmptyFile) {
  ScratchDir dir;
  const std::string path = dir / "empty";
  platform::OutputFile(path).Close();
  platform::InputFile in(path);
  EXPECT_EQ(in.Size(), 0u);
  char byte;
  EXPECT_EQ(in.Read(&byte, 1), 0u);
  // The system calls refuse to map zero bytes, so an empty file has to give empty bytes rather
  // than an error.
  EXPECT_TRUE(platform::MappedFile(path).Bytes().empty());
}

TEST(FilesTest, FailuresNameThePathAndTheReason) {
  ScratchDir dir;
  // The parent folder is what is missing, so that opening for output fails too instead of creating
  // the file.
  const std::string missing = Join(dir / "no such folder", "file");
  const std::string prefix = "cannot open file '" + missing + "': ";
  for (auto message : {FileErrorOf([&] { platform::OutputFile out(missing); }),
                       FileErrorOf([&] { platform::InputFile in(missing); }),
                       FileErrorOf([&] { platform::MappedFile mapped(missing); })}) {
    ASSERT_TRUE(message);
    EXPECT_EQ(message->substr(0, prefix.size()), prefix);
    // The reason's wording differs between systems, so it only has to be there.
    EXPECT_GT(message->size(), prefix.size());
  }
  auto listing = FileErrorOf([&] { platform::ListDirectory(missing); });
  ASSERT_TRUE(listing);
  // Searching backwards from position 0 can match only at the start, which makes this a "starts
  // with" test.
  EXPECT_EQ(listing->rfind("cannot list directory '" + missing + "': ", 0), 0u) << *listing;
}

#ifndef _WIN32
// Every write to /dev/full fails with "no space left". Write and Close share one action because
// written data may still be queued, so the error can surface in either call.
TEST(FilesTest, FullDeviceFailsTheWrite) {
  platform::OutputFile out("/dev/full");
  const char text[] = "lost";
  auto message = FileErrorOf([&] {
    out.Write(text, sizeof text);
    out.Close();
  });
  EXPECT_EQ(message, "cannot write file '/dev/full': No space left on device");
}
#endif

TEST(FilesTest, ExistenceTests) {
  ScratchDir dir;
  WriteFile(dir / "file", "x");
  fs::create_directory(U8(dir / "folder"));
  struct Case {
    std::string path;
    bool file;
    bool directory;
  };
  // The last row has a missing folder in the middle of its path; that is a plain "no" as well, not
  // an exception.
  const Case cases[] = {
      {dir / "file", true, false},
      {dir / "folder", false, true},
      {dir / "missing", false, false},
      {Join(dir / "missing", "file"), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::FileExists(c.path), c.file) << c.path;
    EXPECT_EQ(platform::DirectoryExists(c.path), c.directory) << c.path;
    const platform::FileStamp stamp = platform::StampOfFile(c.path);
    EXPECT_EQ(stamp.isFile, c.file) << c.path;
    if (!c.file) {
      // Folders and missing paths share the default stamp, so a stamp alone does not tell the two
      // apart.
      EXPECT_EQ(stamp, platform::FileStamp{}) << c.path;
    }
  }
  const platform::FileStamp before = platform::StampOfFile(dir / "file");
  EXPECT_EQ(before.size, 1u);
  EXPECT_EQ(platform::StampOfFile(dir / "file"), before);
  // The size grows from 1 to 2, so the stamps differ even when both writes fall within one tick of
  // the file clock.
  WriteFile(dir / "file", "xy");
  EXPECT_NE(platform::StampOfFile(dir / "file"), before);
  EXPECT_EQ(platform::StampOfFile(dir / "file").size, 2u);
}

TEST(FilesTest, ListDirectoryEntriesGivesEveryNameWithItsKind) {
  ScratchDir dir;
  EXPECT_TRUE(platform::ListDirectoryEntries(dir.Path()).empty());
  // More names than one read of the listing holds.
  std::vector<std::string> expected;
  for (int i = 0; i < 600; ++i) {
    char name[64];
    // The padded numbers make creation order the byte order, and "folder" sorts after every
    // "file-" name, so the list can be compared as built. Each name takes 40 characters, which
    // gives 24000 for the 600 files.
    std::snprintf(name, sizeof name, "file-%04d-with-a-name-of-some-length.txt", i);
    WriteFile(dir / name, "");
    expected.push_back(name);
  }
  fs::create_directory(U8(dir / "folder"));
  expected.push_back("folder");
  std::vector<std::string> names;
  for (const platform::DirectoryEntry& entry : platform::ListDirectoryEntries(dir.Path())) {
    EXPECT_EQ(entry.isFile, entry.name != "folder") << entry.name;
    names.push_back(entry.name);
  }
  EXPECT_EQ(names, expected);
  EXPECT_THROW(platform::ListDirectoryEntries(dir / "missing"), FileError);
}

TEST(FilesTest, NewOnlyOutputFileLeavesWhatIsThereAlone) {
  ScratchDir dir;
  WriteFile(dir / "taken", "old");
  EXPECT_THROW(platform::OutputFile(dir / "taken", platform::OutputFile::NewOnly{}),
               platform::FileExistsError);
  EXPECT_EQ(ReadFile(dir / "taken"), "old");
#ifndef _WIN32
  // A link, even to nothing, takes the name: nothing is written where it points.
  fs::create_symlink(U8(dir / "nowhere"), U8(dir / "link"));
  EXPECT_THROW(platform::OutputFile(dir / "link", platform::OutputFile::NewOnly{}),
               platform::FileExistsError);
  // This check follows links, but the path asked about is the link's target, so it would show a
  // file created through the link.
  EXPECT_FALSE(fs::exists(U8(dir / "nowhere")));
#endif
  {
    platform::OutputFile fresh(dir / "fresh", platform::OutputFile::NewOnly{});
    fresh.Write("new", 3);
    fresh.Close();
  }
  EXPECT_EQ(ReadFile(dir / "fresh"), "new");
  EXPECT_THROW(platform::OutputFile(Join(dir / "missing", "x"), platform::OutputFile::NewOnly{}),
               FileError);
}

TEST(FilesTest, RenameOverPutsTheNewFileInTheOldOnesPlace) {
  ScratchDir dir;
  WriteFile(dir / "state", "old");
  WriteFile(dir / "state.new", "new");
  platform::RenameOver(dir / "state.new", dir / "state");
  EXPECT_EQ(ReadFile(dir / "state"), "new");
  EXPECT_FALSE(platform::FileExists(dir / "state.new"));
  // A rename that fails for want of its source must leave the target as it was.
  EXPECT_THROW(platform::RenameOver(dir / "gone", dir / "state"), FileError);
  EXPECT_EQ(ReadFile(dir / "state"), "new");
}

TEST(FilesTest, ListDirectorySortsNamesByBytes) {
  ScratchDir dir;
  EXPECT_EQ(platform::ListDirectory(dir.Path()), std::vector<std::string>{});
  // By bytes, capitals come before small letters, "a" before the longer "a b", and "ä" last, as
  // its first UTF-8 byte is 0xC3. The order thus depends on no locale.
  for (const char* name : {"b", "ä", "a", "Z", "B.txt", "a b"}) WriteFile(dir / name, "");
  fs::create_directory(U8(dir / "c"));
  WriteFile(Join(dir / "c", "not listed"), "");
  EXPECT_EQ(platform::ListDirectory(dir.Path()),
            (std::vector<std::string>{"B.txt", "Z", "a", "a b", "b", "c", "ä"}));
}

TEST(FilesTest, DeleteFileForcedDeletesReadOnlyFiles) {
  ScratchDir dir;
  const std::string path = dir / "read-only.txt";
  WriteFile(path, "x");
  // Windows refuses to delete a file with the read-only attribute, while POSIX looks at the
  // folder's permissions instead.
  MakeReadOnly(path);
  std::string error;
  EXPECT_TRUE(platform::DeleteFileForced(path, error)) << error;
  EXPECT_FALSE(platform::FileExists(path));

  // The file is gone by now: a failure is reported by the return value and the error text, not
  // thrown.
  EXPECT_FALSE(platform::DeleteFileForced(path, error));
  EXPECT_FALSE(error.empty());
}

TEST(FilesTest, PrivateFolderRemovesOnlyItself) {
  ScratchDir parent;
  WriteFile(parent / "sibling.txt", "keep");
  fs::create_directory(U8(parent / "outside"));
  WriteFile(Join(parent / "outside", "target.txt"), "keep too");
  std::string path;
  {
    // Two folders live in one parent at the same time, so their names must differ.
    platform::PrivateFolder folder(parent.Path());
    platform::PrivateFolder other(parent.Path());
    path = folder.Path();
    EXPECT_NE(folder.Path(), other.Path());
    EXPECT_EQ(fs::u8path(path).parent_path(), fs::u8path(parent.Path()));
    EXPECT_EQ(fs::u8path(path).filename().string().rfind("varnel-", 0), 0u);
    ASSERT_TRUE(platform::DirectoryExists(path));

    fs::create_directories(U8(path) / "a" / "b");
    WriteFile(Join(Join(Join(path, "a"), "b"), "deep.txt"), "x");
    WriteFile(Join(path, "read-only.txt"), "x");
    MakeReadOnly(Join(path, "read-only.txt"));
#ifndef _WIN32
    // Links are removed as links; what they point to stays.
    fs::create_symlink(U8(parent / "sibling.txt"), U8(path) / "file link");
    fs::create_directory_symlink(U8(parent / "outside"), U8(path) / "folder link");
    // Comes after "a" has been filled. On POSIX "b" cannot be removed from a read-only "a", so
    // emptying has to make the folder writable first.
    MakeReadOnly(Join(path, "a"));
#endif
    folder.Empty();
    // Listing a missing folder throws, so this also shows that the folder itself outlived Empty().
    EXPECT_EQ(platform::ListDirectory(path), std::vector<std::string>{});
    // Puts new content in, so that the destructor too meets a folder that is not empty.
    WriteFile(Join(path, "again.txt"), "x");
    fs::create_directory(U8(path) / "again");
  }
  EXPECT_FALSE(fs::exists(U8(path)));
  // Only what the test made itself is left, so the second private folder has gone as well.
  EXPECT_EQ(platform::ListDirectory(parent.Path()),
            (std::vector<std::string>{"outside", "sibling.txt"}));
  EXPECT_EQ(ReadFile(parent / "sibling.txt"), "keep");
  EXPECT_EQ(ReadFile(Join(parent / "outside", "target.txt")), "keep too");
}

TEST(FilesTest, PrivateFolderInMissingParentThrowsNamingIt) {
  ScratchDir dir;
  const std::string missing = dir / "missing";
  auto message = FileErrorOf([&] { platform::PrivateFolder folder(missing); });
  ASSERT_TRUE(message);
  EXPECT_EQ(message->rfind("cannot create a folder in '" + missing + "': ", 0), 0u) << *message;
}

// A temporary directory in letters that the ANSI code page lacks (a profile folder such as
// C:\Users\Дмитрий) used to reach the client as "?"s, an invalid name.
TEST(FilesTest, PrivateFolderOutsideTheAnsiCodePage) {
  // Declared first and so destroyed last: the code page stays set until the folders are gone.
  testing_support::ScopedEnv codePage("VARNEL_CODEPAGE", "CP1252");
  ScratchDir dir;
  const std::string parent = dir / "\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9";
  fs::create_directory(U8(parent));
  // The test proves something only if the name is lost on the way to the code page and back.
  ASSERT_NE(platform::AnsiToUtf8(platform::Utf8ToAnsi(parent)), parent)
      << "the ANSI code page holds these letters";
#ifdef _WIN32
  // The client gets the short form, which names the same folder.
  {
    platform::PrivateFolder folder(parent);
    const std::string path = folder.Path();
    // The path handed out, unlike the parent's, must survive the same round trip.
    EXPECT_EQ(platform::AnsiToUtf8(platform::Utf8ToAnsi(path)), path);
    WriteFile(Join(path, "checked-out.txt"), "x");
    ASSERT_EQ(platform::ListDirectory(parent).size(), 1u);
    // Written through the short path and read through the long one, which proves that both name
    // one folder.
    EXPECT_EQ(ReadFile(Join(Join(parent, platform::ListDirectory(parent)[0]), "checked-out.txt")),
              "x");
  }
#else
  // No short form here: the run is told why, naming the folder.
  auto message = FileErrorOf([&] { platform::PrivateFolder folder(parent); });
  ASSERT_TRUE(message);
  EXPECT_NE(message->find("'" + parent + "'"), std::string::npos) << *message;
  EXPECT_NE(message->find("ANSI code page"), std::string::npos) << *message;
#endif
  // Holds on both branches: the folder went with its owner, or the failed constructor left none
  // behind.
  EXPECT_TRUE(platform::ListDirectory(parent).empty());
}

// Two runs on one output file both used to succeed, leaving a mix of both dumps.
TEST(FilesTest, SecondWriterOfAnOutputFileFailsNamingItAndLeavesItWhole) {
  ScratchDir dir;
  const std::string path = dir / "out.svndump";
  platform::OutputFile first(path);
  first.Write("first", 5);
  // Tried while the first writer is halfway. The refusal must come before the file is truncated,
  // or "first" would be missing from the result.
  auto message = FileErrorOf([&] { platform::OutputFile second(path); });
  ASSERT_TRUE(message);
  EXPECT_EQ(message->rfind("cannot open file '" + path + "': ", 0), 0u) << *message;
  first.Write(" run", 4);
  first.Close();
  EXPECT_EQ(ReadFile(path), "first run");
  platform::OutputFile(path).Close();  // free again once closed
  // Opening without NewOnly empties an existing file, even if nothing is written.
  EXPECT_EQ(ReadFile(path), "");
}

// A handle moves with its file: the source is left empty and harmless, destroying it closes
// nothing, and assigning closes what the target held. A held file cannot be opened a second
// time, which tells whether it is still open.
TEST(FilesTest, MovedOutputFileWritesOnAndClosesOnce) {
  ScratchDir dir;
  const std::string path = dir / "moved";
  const std::string other = dir / "other";
  // Held in an optional so that the moved-from object can be destroyed while its successor is
  // still writing.
  std::optional<platform::OutputFile> source(std::in_place, path);
  source->Write("one ", 4);
  platform::OutputFile moved = std::move(*source);
  EXPECT_EQ(moved.Path(), path);
  EXPECT_EQ(source->Path(), "");
  EXPECT_EQ(source->Queued(), 0u);
  EXPECT_THROW(source->Write("x", 1), platform::WriteError);
  source->Close();
  source.reset();
  moved.Write("two ", 4);
  EXPECT_TRUE(FileErrorOf([&] { platform::OutputFile second(path); }));

  platform::OutputFile target(other);
  target.Write("other", 5);
  target = std::move(moved);
  // The assignment has to write out what the target had queued before it closes that file.
  EXPECT_EQ(ReadFile(other), "other");
  platform::OutputFile(other).Close();  // closed by the assignment
  target.Write("three", 5);
  EXPECT_TRUE(FileErrorOf([&] { platform::OutputFile second(path); }));
  target.Close();
  // Three handles in a row wrote one part each, and no move lost or repeated any bytes.
  EXPECT_EQ(ReadFile(path), "one two three");
  platform::OutputFile(path).Close();
}

// The other file handles move the same way: the moved-from input file closes nothing, and the
// moved-from folder removes nothing; the folder goes with its last holder.
TEST(FilesTest, MovedInputFileAndPrivateFolderKeepWhatTheyHold) {
  ScratchDir dir;
  std::string folderPath;
  {
    std::optional<platform::PrivateFolder> sourceFolder(std::in_place, dir.Path());
    // Declared before the input file and so destroyed after it: the file is closed by the time its
    // folder is removed, as an open file can block that on Windows.
    platform::PrivateFolder folder = std::move(*sourceFolder);
    sourceFolder.reset();
    folderPath = folder.Path();
    ASSERT_TRUE(platform::DirectoryExists(folderPath));
    const std::string file = Join(folderPath, "file");
    WriteFile(file, "content");

    std::optional<platform::InputFile> sourceFile(std::in_place, file);
    char bytes[16];
    EXPECT_EQ(sourceFile->Read(bytes, 3), 3u);
    platform::InputFile in = std::move(*sourceFile);
    EXPECT_EQ(sourceFile->Path(), "");
    sourceFile.reset();
    EXPECT_EQ(in.Path(), file);
    // The read position moves along: "con" was taken before the move, so 4 of the 7 bytes are left
    // although 16 are asked for.
    EXPECT_EQ(in.Read(bytes, sizeof bytes), 4u);
    EXPECT_EQ(std::string(bytes, 4), "tent");
  }
  EXPECT_FALSE(platform::DirectoryExists(folderPath));
}

}  // namespace
