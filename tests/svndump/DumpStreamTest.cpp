/*
 * Checks the dump output stream against real files: bytes must arrive complete and in order,
 * whether passed directly or copied from an input file, and failures must surface as exceptions,
 * in several cases naming the path. Most tests work in their own scratch directory and read the
 * result back once the stream is closed or destroyed. Sizes are derived from the stream's buffer
 * size so that writes cross its boundaries.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <memory>
#include <string>

#include "platform/Files.h"
#include "svndump/DumpStream.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

std::string Pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  // The offset runs through 0 to 250 and repeats every 251 bytes, so most misplaced or repeated
  // blocks show up; at i = 36 it is 252 % 251 = 1.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 % 251);
  return bytes;
}

TEST(DumpStream, PiecesOfEverySizeArriveInOrder) {
  ScratchDir dir;
  const std::string small = Pattern(100, 'a');
  const std::string nearBuffer = Pattern(TDumpStream::kBufferSize - 50, 'b');
  const std::string large = Pattern(3 * TDumpStream::kBufferSize + 17, 'c');
  const std::string source = Pattern(2 * TDumpStream::kBufferSize + 5, 'd');
  WriteFile(dir / "source", source);
  {
    TDumpStream stream(dir / "out");
    stream.Write(small);
    // With the 100 bytes before it, this makes the total 50 more than one buffer.
    stream.Write(nearBuffer);
    stream.Write(large);
    platform::InputFile input(dir / "source");
    stream.WriteFrom(input, source.size());
    // A small write after the copy shows that both ways of writing keep a common order.
    stream.Write(small);
    stream.Close();
  }
  EXPECT_EQ(ReadFile(dir / "out"), small + nearBuffer + large + source + small);
}

TEST(DumpStream, SourceEndingEarlyIsAnErrorNamingIt) {
  ScratchDir dir;
  WriteFile(dir / "short", "12345");
  TDumpStream stream(dir / "out");
  platform::InputFile input(dir / "short");
  try {
    // Asks for 6 bytes from a file of 5.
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

// The temporary stream is destroyed at the end of its statement without a Close call, so the bytes
// must reach the file through the destructor.
TEST(DumpStream, DestructorKeepsWhatWasWritten) {
  ScratchDir dir;
  { TDumpStream(dir / "out").Write("kept"); }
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
    // Share mode 0 refuses other opens while the handle lives; the inner scope releases it before
    // the file is read back.
    const std::unique_ptr<void, decltype(&CloseHandle)> holder(
        CreateFileW(widePath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr),
        &CloseHandle);
    ASSERT_NE(holder.get(), INVALID_HANDLE_VALUE);
    try {
      TDumpStream stream(path);
      // Unlike FAIL, this does not return, so the content check below still runs.
      ADD_FAILURE() << "no error";
    } catch (const platform::FileError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ReadFile(path), "theirs");
}
#endif

#ifndef _WIN32
// A full device: the bytes are lost when the buffer goes out, which must not pass unseen.
TEST(DumpStream, FullDeviceFailsCloseNamingTheFile) {
  TDumpStream stream("/dev/full");
  // Stands outside the try block: the error is expected from Close, not from this short write.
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
  // Twice the buffer size cannot be held back, so Write itself has to report the failure.
  EXPECT_THROW(stream.Write(std::string(2 * TDumpStream::kBufferSize, 'x')), DumpWriteError);
}
#endif

}  // namespace
