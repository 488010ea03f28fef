// The dump file: one buffered output (platform/BufferedOutput.h). A failed write, flush or
// close throws DumpWriteError naming the file and the system's reason. A continued dump first
// compares what is written with the part that it keeps (KeptComparison.h), and writes only after
// that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/BufferedOutput.h"
#include "svndump/DumpReader.h"

class TBackgroundDigests;
class TCrc32;
class TKeptComparison;

class DumpWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a file opened to be continued (platform::OutputFile::Continue).
class TContinuedFileBytes final : public TDumpBytes {
 public:
  explicit TContinuedFileBytes(platform::OutputFile& file) : file_(file) {}
  std::uint64_t Size() const override;
  std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t size) override;

 private:
  platform::OutputFile& file_;
};

class TDumpStream {
 public:
  static constexpr std::size_t kBufferSize = platform::BufferedOutput::kBufferSize;

  // Creates the file, or empties an existing one. Throws platform::FileError.
  explicit TDumpStream(const std::string& path);
  // Writes to `output` from its start (standard output).
  explicit TDumpStream(platform::OutputFile output);
  // Continues `file`, opened with platform::OutputFile::Continue: what is written is compared
  // with its first `keepBytes` bytes until StartWriting(); with `keepBytes` 0 it is emptied at
  // once. Throws platform::FileError.
  TDumpStream(platform::OutputFile file, std::uint64_t keepBytes);
  // Writes out what is buffered and closes, both quietly, unless a write has failed already;
  // call Close() to learn of failures. A file still being compared is closed as it was.
  ~TDumpStream();
  TDumpStream(const TDumpStream&) = delete;
  TDumpStream& operator=(const TDumpStream&) = delete;

  // The comparison with the kept part while there is one; null once writing.
  TKeptComparison* Kept() { return kept_.get(); }
  const TKeptComparison* Kept() const { return kept_.get(); }
  // Ends the comparison: the file is cut after the kept part, and writing goes on from there.
  // Throws DumpDifference when the comparison has not reached the kept part's end.
  void StartWriting(const std::string& where);

  void Write(const void* data, std::size_t size);
  void Write(std::string_view text) { Write(text.data(), text.size()); }
  // Copies exactly `size` bytes of `source` from where it stands, read straight into the
  // buffer chunk by chunk. A read error, or a source that ends early, throws
  // platform::FileError naming the source. The bytes are summed into `crc` unless it is null.
  void WriteFrom(platform::InputFile& source, std::uint64_t size, TCrc32* crc = nullptr);
  // Writes `head` and then `content`, the text of a node, whose MD5 and SHA-1 in hex go in
  // place of the placeholders at `md5At` and `sha1At` of `head`: summed on a second thread and
  // put in before the bytes are written out (BackgroundDigests.h); summed at once when the two
  // do not fit in the buffer together. Only while writing, not comparing.
  void WriteSummedLater(std::string_view head, std::size_t md5At, std::size_t sha1At,
                        std::vector<char> content);
  // Passes over `size` kept bytes that were proven otherwise; only while comparing.
  void PassKept(std::uint64_t size);
  // Flushes and closes; throws DumpWriteError on failure.
  void Close();
  const std::string& Path() const;

  // Bytes written (or compared) so far, buffered ones and kept ones included.
  std::uint64_t Position() const;
  // Bytes that have reached the file.
  std::uint64_t Written() const { return output_.Written(); }

 private:
  // Declared before the output, so that the output's last flush still finds it.
  std::unique_ptr<TBackgroundDigests> digests_;
  platform::BufferedOutput output_;
  std::unique_ptr<TContinuedFileBytes> keptBytes_;
  std::unique_ptr<TKeptComparison> kept_;
};
