/*
 * Checks the store that keeps large files under their SHA-256 sums, and the short pointer text
 * that stands in for such a file. Content goes into a TLfsObjectWriter through Update or CopyFrom,
 * and Finish gives the sum, which LfsObjectPath turns into the place to read it back from and
 * LfsPointer into the pointer. The writer keeps its unfinished work in the store's "tmp" folder,
 * so most tests end by looking there for leftovers. Each test has its own ScratchDir, and the last
 * one asks an installed Git LFS for its opinion.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model/forms/LfsObjects.h"
#include "model/sums/Crc32.h"
#include "model/sums/Digests.h"
#include "platform/Files.h"
#include "tests/model/GitCommand.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

// 64 hex digits, used here as plain text: no content with this sum is needed. The expected paths
// below depend on its first four digits, "4d" and "7a".
const std::string kOid = "4d7a214614ab2935c943f9e0ff69d22eadbb8f32b1258daaa5e2ca24d17e2393";

// Takes the sum in a single Update, as the reference for writers that were given the same bytes in
// pieces.
std::string Sha256Of(const std::string& content) {
  TSha256 sum;
  sum.Update(content.data(), content.size());
  return sum.Hex();
}

// The standard fixes the sequence of mt19937 for a given seed, so a failing run can be repeated
// with the same bytes. Only the low eight bits of each number are kept; the content may hold NULs
// and line ends anywhere.
std::string RandomContent(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string content(size, '\0');
  for (char& byte : content) byte = static_cast<char>(random());
  return content;
}

// The one encoding a pointer has: keys sorted after the version, one blank, LF endings;
// the length known ahead agrees at every number of digits.
TEST(LfsObjectsTest, PointerBytes) {
  // Without the size the pointer takes 125 bytes: 43 for the version line, 76 for the oid line, 6
  // for "size " and its LF. The digits come on top, so 12345 gives 130 bytes and the largest
  // 64-bit number, with 20 digits, gives 145. Size 0 falls outside this sum and gives no bytes at
  // all.
  const struct {
    std::uint64_t size;
    std::string pointer;
  } kCases[] = {
      {12345, "version https://git-lfs.github.com/spec/v1\noid sha256:" + kOid + "\nsize 12345\n"},
      {1, "version https://git-lfs.github.com/spec/v1\noid sha256:" + kOid + "\nsize 1\n"},
      {18446744073709551615u, "version https://git-lfs.github.com/spec/v1\noid sha256:" + kOid +
                                  "\nsize 18446744073709551615\n"},
      {0, ""},  // an empty file is its own pointer
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(LfsPointer(kOid, c.size), c.pointer) << c.size;
    EXPECT_EQ(LfsPointerSize(c.size), c.pointer.size()) << c.size;
  }
  // Visits the lowest number with each count of digits from 1 to 19, and nine times that, which
  // has as many digits. The last round is 10^18; the step to 10^19 still fits in 64 bits and ends
  // the loop, so nothing wraps around. The 20 digits are covered by the table above.
  for (std::uint64_t size = 1; size < 10000000000000000000u; size *= 10) {
    EXPECT_EQ(LfsPointerSize(size), LfsPointer(kOid, size).size()) << size;
    EXPECT_EQ(LfsPointerSize(size * 9), LfsPointer(kOid, size * 9).size()) << size * 9;
  }
  // The store may be named with or without a slash at its end; the path has one slash there either
  // way.
  EXPECT_EQ(LfsObjectPath("store", kOid), "store/4d/7a/" + kOid);
  EXPECT_EQ(LfsObjectPath("store/", kOid), "store/4d/7a/" + kOid);
}

// Nothing but whole objects under their names: the temporaries' folder is empty whatever
// happened.
void ExpectNoTemporaries(const ScratchDir& store) {
  if (platform::DirectoryExists(store / "tmp")) {
    EXPECT_TRUE(platform::ListDirectory(store / "tmp").empty());
  }
}

TEST(LfsObjectsTest, ObjectWrittenInPiecesUnderItsSumWithTheSameReadsCrc) {
  ScratchDir store;
  // 3000017 bytes is an odd number, so reading in blocks of an even size has to end with a short
  // one.
  const std::string content = RandomContent(3 * 1000 * 1000 + 17, 1);
  // The source may lie in the store itself: objects go into folders named by two hex digits, which
  // "source" cannot collide with.
  const std::string source = store / "source";
  WriteFile(source, content);
  platform::InputFile input(source);
  TCrc32 crc;
  TLfsObjectWriter object(store.Path());
  // The function passed in sees the bytes as they are read, so a second sum needs no second pass
  // over the file. A piece left out, given twice or out of order would make this CRC differ from
  // the one taken over the whole content below.
  object.CopyFrom(input, content.size(),
                  [&crc](const char* data, std::size_t size) { crc.Update(data, size); });
  const std::string oid = object.Finish();
  EXPECT_EQ(oid, Sha256Of(content));
  EXPECT_TRUE(object.Stored());
  EXPECT_EQ(object.Size(), content.size());
  EXPECT_EQ(ReadFile(LfsObjectPath(store.Path(), oid)), content);
  TCrc32 whole;
  whole.Update(content.data(), content.size());
  EXPECT_EQ(crc.Value(), whole.Value());
  ExpectNoTemporaries(store);
}

// An object that is there already is left as it is (the stand-in of the same size below would
// be overwritten otherwise); one of another size is not the object, and is replaced.
TEST(LfsObjectsTest, PresentObjectNotWrittenAgainOneOfAnotherSizeReplaced) {
  ScratchDir store;
  const std::string content = "large file content\r\n";
  const std::string path = LfsObjectPath(store.Path(), Sha256Of(content));
  // Both rounds share one store. In the second, the first writer meets the 20 bytes of 'x' left by
  // the round before and leaves them, as their size is right; "short", with 5 bytes, then takes
  // their place.
  for (const bool sameSize : {true, false}) {
    SCOPED_TRACE(sameSize ? "same size" : "other size");
    {
      TLfsObjectWriter first(store.Path());
      first.Update(content.data(), content.size());
      first.Finish();
    }
    const std::string there = sameSize ? std::string(content.size(), 'x') : "short";
    WriteFile(path, there);
    TLfsObjectWriter again(store.Path());
    // Cut after 5 bytes: neither the sum nor the size compared with the present object may depend
    // on how the content was handed over.
    again.Update(content.data(), 5);
    again.Update(content.data() + 5, content.size() - 5);
    EXPECT_EQ(again.Finish(), Sha256Of(content));
    // Finish gives the sum in both rounds; only Stored tells whether this writer put the object
    // there.
    EXPECT_EQ(again.Stored(), !sameSize);
    EXPECT_EQ(ReadFile(path), sameSize ? there : content);
    ExpectNoTemporaries(store);
  }
}

TEST(LfsObjectsTest, EmptyContentNeedsNoObject) {
  ScratchDir store;
  TLfsObjectWriter object(store.Path());
  // Finish without any Update gives the SHA-256 of no bytes. The listing below shows that not even
  // the two-digit folder was made for it.
  EXPECT_EQ(object.Finish(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_FALSE(object.Stored());
  EXPECT_EQ(platform::ListDirectory(store.Path()), std::vector<std::string>{"tmp"});
  ExpectNoTemporaries(store);
}

// Every way of not finishing leaves neither a file under the object's name nor a temporary.
TEST(LfsObjectsTest, FailureLeavesNoObjectAndNoTemporary) {
  const std::string content = "content of a file that never arrives whole";
  const std::string oid = Sha256Of(content);
  {
    SCOPED_TRACE("a file in the way of the object's folder");
    ScratchDir store;
    // The object's folder is named by the first two digits of the sum, so a plain file of that
    // name blocks it. The sum is known only after the last byte, which is why Update still works
    // and Finish is the call that throws.
    WriteFile(store / oid.substr(0, 2), "in the way");
    TLfsObjectWriter object(store.Path());
    object.Update(content.data(), content.size());
    EXPECT_THROW(object.Finish(), platform::FileError);
    EXPECT_FALSE(platform::FileExists(LfsObjectPath(store.Path(), oid)));
    // The writer is still alive here, so the failed Finish itself must have removed the temporary,
    // not the destructor.
    ExpectNoTemporaries(store);
  }
  {
    SCOPED_TRACE("a source that ends early");
    ScratchDir store;
    WriteFile(store / "source", content);
    platform::InputFile input(store / "source");
    {
      // The inner scope ends the writer before the folder is listed, so cleaning up in the
      // destructor is early enough here. One byte more than the source holds is asked for.
      TLfsObjectWriter object(store.Path());
      EXPECT_THROW(object.CopyFrom(input, content.size() + 1), platform::FileError);
    }
    EXPECT_EQ(platform::ListDirectory(store.Path()), (std::vector<std::string>{"source", "tmp"}));
    ExpectNoTemporaries(store);
  }
  {
    SCOPED_TRACE("abandoned before the end");
    ScratchDir store;
    {
      TLfsObjectWriter object(store.Path());
      object.Update(content.data(), content.size());
    }
    EXPECT_EQ(platform::ListDirectory(store.Path()), std::vector<std::string>{"tmp"});
    ExpectNoTemporaries(store);
  }
  {
    SCOPED_TRACE("a store that cannot be made");
    ScratchDir store;
    WriteFile(store / "file", "");
    // The store's path names a plain file, so the constructor already throws, before any content
    // is taken.
    EXPECT_THROW(TLfsObjectWriter(store / "file"), platform::FileError);
  }
}

// Git LFS itself: it makes the same pointer of the file, and finds the object where our store
// put it in the repository's own store, and gives back its content.
TEST(LfsObjectsTest, GitLfsMakesTheSamePointerAndFindsTheObject) {
  ScratchDir repo;
  bool ok = git_command::InitRepository(repo.Path());
  // Asked only if the repository could be made. Git without the LFS extension fails here, and the
  // test is skipped just as it is without Git.
  if (ok) git_command::Git(repo.Path(), "lfs version", ok);
  if (!ok) GTEST_SKIP() << "no git lfs to run";
  // The CR LF at the end would change if line ends were converted anywhere on the way.
  const std::string content = RandomContent(100000, 2) + "\r\n";
  testing_support::WriteFile(repo / "large.bin", content);
  // This is the folder where Git LFS keeps the objects of a repository, so it can find the content
  // without a server.
  TLfsObjectWriter object(repo / ".git/lfs/objects");
  object.Update(content.data(), content.size());
  // C++ leaves open which argument is evaluated first, so Size must give the full count before
  // Finish as well as after it.
  const std::string pointer = LfsPointer(object.Finish(), object.Size());
  EXPECT_EQ(git_command::Git(repo.Path(), "lfs pointer --file=large.bin", ok), pointer);
  EXPECT_TRUE(ok);
  testing_support::WriteFile(repo / "pointer", pointer);
  // Compared inside EXPECT_TRUE, so a failure does not print 100002 bytes of random content.
  EXPECT_TRUE(
      git_command::Git(repo.Path(),
                       "lfs smudge large.bin < " + git_command::ShellQuoted(repo / "pointer"),
                       ok) == content);
  EXPECT_TRUE(ok);
}

}  // namespace
