// The dump reader that --resume uses on whatever file it is pointed at: any bytes are a kept
// part or a described refusal, never a crash; a kept part ends where a revision begins,
// compares equal with itself and differs, with a description, from anything else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "svndump/DumpReader.h"
#include "svndump/KeptComparison.h"

namespace {

class MemoryBytes final : public TDumpBytes {
 public:
  MemoryBytes(const std::uint8_t* data, std::size_t size)
      : data_(reinterpret_cast<const char*>(data)), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t size) override {
    if (offset >= size_) return 0;
    const std::size_t count = std::min<std::size_t>(size, size_ - offset);
    std::memcpy(data, data_ + offset, count);
    return count;
  }

 private:
  const char* data_;
  std::size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryBytes bytes(data, size);
  const char* text = reinterpret_cast<const char*>(data);
  TKeptDump kept;
  try {
    kept = ReadDumpForResume(bytes);
  } catch (const DumpReadError& e) {
    if (std::strstr(e.what(), " at byte ") == nullptr) std::abort();  // a refusal says where
    DescribeRecordAt(bytes, size / 2);
    return 0;
  }
  if (kept.KeepBytes > size || (kept.KeepBytes == 0) != (kept.Revisions == 0)) std::abort();
  if (kept.KeepBytes == 0) return 0;
  const std::string next = "Revision-number: " + std::to_string(kept.Revisions) + "\n";
  if (std::string(text + kept.KeepBytes,
                  std::min<std::size_t>(next.size(), size - kept.KeepBytes)) != next) {
    std::abort();
  }

  // The kept part is equal to itself, to its end.
  TKeptComparison same(bytes, kept.KeepBytes);
  try {
    same.Compare(text, static_cast<std::size_t>(kept.KeepBytes));
    same.ExpectEnd("ends");
  } catch (const DumpDifference&) {
    std::abort();
  }
  // One byte changed, or one byte more, is a difference that is described.
  std::string changed(text, static_cast<std::size_t>(kept.KeepBytes));
  changed[changed.size() / 2] ^= 0x20;
  changed += '\n';
  TKeptComparison other(bytes, kept.KeepBytes);
  try {
    other.Compare(changed.data(), changed.size());
    std::abort();
  } catch (const DumpDifference& e) {
    if (std::strstr(e.what(), "at byte ") == nullptr) std::abort();
  }

  // Every node record of the kept part reads whole within it, and so does its text.
  const std::string_view keptText(text, static_cast<std::size_t>(kept.KeepBytes));
  for (std::size_t at = keptText.find("\nNode-path: "); at != std::string_view::npos;
       at = keptText.find("\nNode-path: ", at + 1)) {
    TKeptRecord record;
    try {
      if (!ReadNodeRecordAt(bytes, at + 1, kept.KeepBytes, record)) continue;
    } catch (const DumpReadError&) {
      continue;
    }
    if (record.End > kept.KeepBytes || record.BodyStart + record.PropLength > record.End) {
      std::abort();
    }
    same.Crc32At(record.BodyStart + record.PropLength, record.TextLength);
  }
  return 0;
}
