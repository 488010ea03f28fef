#include <gtest/gtest.h>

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
    stream.Write(nearBuffer);
    stream.Write(large);
    platform::InputFile input(dir / "source");
    stream.WriteFrom(input, source.size());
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
  EXPECT_EQ(ReadFile(dir / "out"), "kept");
}

#ifndef _WIN32
// A full device: the bytes are lost when the buffer goes out, which must not pass unseen.
TEST(DumpStream, FullDeviceFailsCloseNamingTheFile) {
  TDumpStream stream("/dev/full");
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
  EXPECT_THROW(stream.Write(std::string(2 * TDumpStream::kBufferSize, 'x')), DumpWriteError);
}
#endif

}  // namespace
