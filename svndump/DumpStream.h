// The dump file: one buffered output stream. A failed write, flush or close throws
// DumpWriteError naming the file and the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class InputFile;
class OutputFile;
}  // namespace platform

class DumpWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TDumpStream {
 public:
  static constexpr std::size_t kBufferSize = 1 << 20;

  // Creates the file, or empties an existing one. Throws platform::FileError.
  explicit TDumpStream(const std::string& path);
  // Continues an existing file after its first `keepBytes` bytes; the rest is cut off.
  TDumpStream(const std::string& path, std::uint64_t keepBytes);
  // Writes out what is buffered and closes, both quietly, unless a write has failed already;
  // call Close() to learn of failures.
  ~TDumpStream();
  TDumpStream(const TDumpStream&) = delete;
  TDumpStream& operator=(const TDumpStream&) = delete;

  void Write(const void* data, std::size_t size);
  void Write(std::string_view text) { Write(text.data(), text.size()); }
  // Copies exactly `size` bytes of `source` from where it stands, read straight into the
  // buffer chunk by chunk. A read error, or a source that ends early, throws
  // platform::FileError naming the source.
  void WriteFrom(platform::InputFile& source, std::uint64_t size);
  // Flushes and closes; throws DumpWriteError on failure.
  void Close();
  const std::string& Path() const;

 private:
  void Flush();
  std::unique_ptr<platform::OutputFile> file_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
  bool closed_ = false;
};
