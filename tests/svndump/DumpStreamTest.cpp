/*
 * Checks that a buffered output stream puts the right bytes on disk and reports the ones it cannot
 * write. Most tests open a stream on a file in a scratch folder, write pieces sized around
 * kBufferSize, end the stream by Close() or by its destructor, and then compare the file with a
 * string built alongside. The file is read after the stream has ended, because until then bytes
 * may still sit in the buffer. The error tests expect a FileError when a file cannot be opened or
 * ends early, and a DumpWriteError when written bytes are lost.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <memory>
#include <string>
#include <vector>

#include "model/sums/Digests.h"
#include "platform/Files.h"
#include "svndump/DumpStream.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

// The product and remainder are taken before the seed is added. Since 251 is prime, the offsets
// run through 251 different values before repeating: 'a' gives 97, 104, 111 and so on. A piece
// that is dropped, swapped or shifted by a few bytes therefore shows in the comparison, and the
// seed tells the pieces apart.
std::string Pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 % 251);
  return bytes;
}

TEST(DumpStream, PiecesOfEverySizeArriveInOrder) {
  ScratchDir dir;
  const std::string small = Pattern(100, 'a');
  // With the 100 bytes of `small` before it, this piece passes the end of the buffer by 50 bytes,
  // though it would fit an empty one.
  const std::string nearBuffer = Pattern(TDumpStream::kBufferSize - 50, 'b');
  const std::string large = Pattern(3 * TDumpStream::kBufferSize + 17, 'c');
  const std::string source = Pattern(2 * TDumpStream::kBufferSize + 5, 'd');
  WriteFile(dir / "source", source);
  {
    TDumpStream stream(dir / "out");
    stream.Write(small);
    stream.Write(nearBuffer);
    stream.Write(large);
    platform::InputFile input(dir / "source");
    stream.WriteFrom(input, source.size());
    // A small write after the large ones shows that the stream goes back to buffering without
    // losing its place.
    stream.Write(small);
    stream.Close();
  }
  EXPECT_EQ(ReadFile(dir / "out"), small + nearBuffer + large + source + small);
}

// Texts whose digests are summed on the second thread: each digest lands in the placeholders
// of its own head, across flushes, beside a write too large for the buffer, for a text too
// large to stay buffered (summed at once), and when the stream ends without Close().
TEST(DumpStream, TextsSummedLaterGetTheirDigestsInPlace) {
  // Hex digests have fixed lengths, 32 digits for MD5 and 40 for SHA-1, so filling in the
  // placeholders moves no other byte.
  const std::string md5Place(32, '0');
  const std::string sha1Place(40, '0');
  const std::size_t sizes[] = {
      1,    3500, 64 << 10, TDumpStream::kBufferSize - 300, 7, 3500, TDumpStream::kBufferSize + 1,
      3500, 1};
  for (const bool close : {true, false}) {
    SCOPED_TRACE(close ? "closed" : "destroyed");
    ScratchDir dir;
    std::string expected;
    {
      TDumpStream stream(dir / "out");
      for (std::size_t n = 0; n < std::size(sizes); ++n) {
        const std::string text = Pattern(sizes[n], static_cast<char>('a' + n));
        const std::string head =
            "node " + std::to_string(n) + ": " + md5Place + ", " + sha1Place + "\n";
        // The search for 40 zeros cannot stop in the MD5 placeholder, whose 32 zeros end at the
        // comma. The text is passed as a temporary vector, so a digest summed after the call
        // returns cannot rely on this function's bytes.
        stream.WriteSummedLater(head, head.find(md5Place), head.find(sha1Place),
                                std::vector<char>(text.begin(), text.end()));
        TMd5 md5;
        TSha1 sha1;
        md5.Update(text.data(), text.size());
        sha1.Update(text.data(), text.size());
        expected +=
            "node " + std::to_string(n) + ": " + md5.Hex() + ", " + sha1.Hex() + "\n" + text;
        // This write is twice the buffer's size and comes while the first two texts may still be
        // waiting for their digests.
        if (n == 1) {
          const std::string large = Pattern(2 * TDumpStream::kBufferSize, 'z');
          stream.Write(large);
          expected += large;
        }
      }
      if (close) stream.Close();
    }
    const std::string written = ReadFile(dir / "out");
    // Equal sizes are asserted first, since substr below would throw if the position lay beyond
    // the end of `written`.
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t n = 0; n < std::size(sizes); ++n) {
      const std::string node = "node " + std::to_string(n) + ": ";
      const std::size_t at = expected.find(node);
      // A head is 83 bytes long here, so 100 bytes cover both digests and the first bytes of the
      // text. A failure then names the node concerned.
      EXPECT_EQ(written.substr(at, 100), expected.substr(at, 100));
    }
    // A plain comparison keeps the whole dump out of the failure message.
    EXPECT_TRUE(written == expected);
  }
}

TEST(DumpStream, SourceEndingEarlyIsAnErrorNamingIt) {
  ScratchDir dir;
  WriteFile(dir / "short", "12345");
  TDumpStream stream(dir / "out");
  platform::InputFile input(dir / "short");
  try {
    // The source holds five bytes and six are asked for; the error must name the source, not the
    // output.
    stream.WriteFrom(input, 6);
    FAIL() << "no error";
  } catch (const platform::FileError& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "short"), std::string::npos) << e.what();
  }
}

TEST(DumpStream, OutputFileThatCannotBeCreatedRaises) {
  ScratchDir dir;
  EXPECT_THROW(TDumpStream(testing_support::Join(dir / "missing", "out")), platform::FileError);
}

TEST(DumpStream, DestructorKeepsWhatWasWritten) {
  ScratchDir dir;
  { TDumpStream(dir / "out").Write("kept"); }
  // The temporary stream was destroyed at the end of its statement, so its buffer has already gone
  // out without a call to Close().
  EXPECT_EQ(ReadFile(dir / "out"), "kept");
}

#ifdef _WIN32
// Another program (an editor, a running load) holds the output open without sharing.
TEST(DumpStream, OutputHeldOpenByAnotherProgramRaisesNamingIt) {
  ScratchDir dir;
  const std::string path = dir / "held.svndump";
  WriteFile(path, "theirs");
  const std::wstring widePath(path.begin(), path.end());  // the scratch path is ASCII
  {
    // Share mode 0 refuses every other open while this handle lives. The inner scope closes it
    // before ReadFile, which would be refused too.
    const std::unique_ptr<void, decltype(&CloseHandle)> holder(
        CreateFileW(widePath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr),
        &CloseHandle);
    ASSERT_NE(holder.get(), INVALID_HANDLE_VALUE);
    try {
      TDumpStream stream(path);
      ADD_FAILURE() << "no error";
    } catch (const platform::FileError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  // The refused open must not have truncated the file.
  EXPECT_EQ(ReadFile(path), "theirs");
}
#endif

#ifndef _WIN32
// A full device: the bytes are lost when the buffer goes out, which must not pass unseen.
TEST(DumpStream, FullDeviceFailsCloseNamingTheFile) {
  TDumpStream stream("/dev/full");
  // Opening /dev/full succeeds and this short text fits the buffer, so the failure first appears
  // in Close().
  stream.Write("SVN-fs-dump-format-version: 1\n\n");
  try {
    stream.Close();
    FAIL() << "no error";
  } catch (const DumpWriteError& e) {
    EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
  }
}

TEST(DumpStream, FullDeviceFailsALargeWrite) {
  TDumpStream stream("/dev/full");
  // Text larger than the buffer reaches the device during Write, so the error comes from that call
  // and not from a later Close().
  EXPECT_THROW(stream.Write(std::string(2 * TDumpStream::kBufferSize, 'x')), DumpWriteError);
}
#endif

}  // namespace
