/*
 * Checks what a run would write against the bytes a dump already holds, with position_ moving
 * forward through the kept part. Compare advances it after each matching stretch, Pass advances it
 * without reading, and ExpectEnd tests that it has reached keepBytes_. Compare reads through one
 * buffer, while checksums, ReadKept and the messages read at their own offsets and leave position_
 * and that buffer alone. A mismatch ends in a DumpDifference whose text is read back from around
 * the differing byte.
 */
#include "svndump/KeptComparison.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/sums/Crc32.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
// How much of a line a message shows on each side of the byte that differs.
constexpr std::size_t kLineShown = 80;

// A dump line as a message shows it: control bytes spelled out, long lines shortened.
std::string Shown(const std::string& line) {
  std::string text;
  for (std::size_t i = 0; i < line.size() && i < 2 * kLineShown; ++i) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be escaped as control
    // bytes without this cast.
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    } else {
      text += line[i];
    }
  }
  if (line.size() > 2 * kLineShown) text += "...";
  return "\"" + text + "\"";
}

}  // namespace

TKeptComparison::TKeptComparison(TDumpBytes& bytes, std::uint64_t keepBytes)
    : bytes_(bytes), keepBytes_(keepBytes), buffer_(kBufferSize) {}

void TKeptComparison::Compare(const char* data, std::size_t size) {
  while (size > 0) {
    // Differ does not return, so the subtraction from keepBytes_ below cannot wrap.
    if (position_ >= keepBytes_) Differ(position_, data, size);
    // Refills at the start, when the buffer is used up, or when Pass has jumped beyond it. The
    // read is capped so that bytes after the kept part are not compared.
    if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferUsed_) {
      bufferStart_ = position_;
      const auto want =
          static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), keepBytes_ - position_));
      bufferUsed_ = bytes_.ReadAt(position_, buffer_.data(), want);
      if (bufferUsed_ == 0) {
        throw DumpDifference("the file ended at byte " + std::to_string(position_) +
                             " while it was read");
      }
    }
    // With 100 bytes left in the buffer and 250 to compare, this round checks 100 and the next one
    // refills. A short read only costs more rounds.
    const std::size_t count = std::min<std::size_t>(
        size, static_cast<std::size_t>(bufferStart_ + bufferUsed_ - position_));
    const char* kept = buffer_.data() + (position_ - bufferStart_);
    if (std::memcmp(kept, data, count) != 0) {
      std::size_t first = 0;
      while (kept[first] == data[first]) ++first;
      Differ(position_ + first, data + first, size - first);
    }
    position_ += count;
    data += count;
    size -= count;
  }
}

void TKeptComparison::Pass(std::uint64_t size) {
  // Subtracting avoids the overflow that position_ + size could have; position_ does not pass
  // keepBytes_, so the difference is not negative.
  if (size > keepBytes_ - position_) Differ(keepBytes_, "", 0);
  position_ += size;
}

void TKeptComparison::ExpectEnd(const std::string& where) {
  if (position_ == keepBytes_) return;
  throw DumpDifference(Where(position_) + " the file holds " +
                       Shown(KeptLine(position_, true) + KeptLine(position_, false)) +
                       " where this run " + where);
}

std::uint32_t TKeptComparison::Crc32At(std::uint64_t offset, std::uint64_t size) {
  TCrc32 crc;
  ReadKept(offset, size, [&](const char* data, std::size_t got) { crc.Update(data, got); });
  return crc.Value();
}

void TKeptComparison::ReadKept(
    std::uint64_t offset, std::uint64_t size,
    const std::function<void(const char* data, std::size_t size)>& take) {
  // Chunks hold at most 1 MiB. A size of 0 gives an empty chunk, and take is not called.
  std::vector<char> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(size, 1 << 20)));
  while (size > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size));
    const std::size_t got = bytes_.ReadAt(offset, chunk.data(), want);
    if (got == 0) {
      throw DumpDifference("the file ended at byte " + std::to_string(offset) +
                           " while it was read");
    }
    take(chunk.data(), got);
    offset += got;
    size -= got;
  }
}

void TKeptComparison::Differ(std::uint64_t at, const char* written, std::size_t size) {
  // Up to `at` the line is the same in both: the kept bytes say how it began.
  const std::string begun = at > 0 ? KeptLine(at, true) : "";
  std::string ours = begun;
  for (std::size_t i = 0; i < size && i < kLineShown && written[i] != '\n'; ++i) {
    ours += written[i];
  }
  // With keepBytes_ and at both 500, the record is looked up at byte 499, the last kept one,
  // because byte 500 belongs to no kept record.
  if (at >= keepBytes_) {
    throw DumpDifference(Where(at > 0 ? at - 1 : 0) + " the file's kept revisions end at byte " +
                         std::to_string(keepBytes_) + " where this run writes " + Shown(ours));
  }
  throw DumpDifference(Where(at) + " the file holds " + Shown(begun + KeptLine(at, false)) +
                       " where this run writes " + Shown(ours));
}

std::string TKeptComparison::KeptLine(std::uint64_t at, bool before) {
  char text[kLineShown];
  if (before) {
    // The minimum stops at the file's start: at 30 reads bytes 0 to 29, at 200 reads 120 to 199.
    // Only what follows the last line feed belongs to the line.
    const std::uint64_t from = at - std::min<std::uint64_t>(at, kLineShown);
    const std::size_t got = bytes_.ReadAt(from, text, static_cast<std::size_t>(at - from));
    std::string line(text, got);
    const std::size_t end = line.rfind('\n');
    return end == std::string::npos ? line : line.substr(end + 1);
  }
  const std::size_t got = bytes_.ReadAt(at, text, sizeof text);
  std::string line(text, got);
  const std::size_t end = line.find('\n');
  return end == std::string::npos ? line : line.substr(0, end);
}

std::string TKeptComparison::Where(std::uint64_t at) {
  const std::string record = DescribeRecordAt(bytes_, at);
  return "at byte " + std::to_string(at) + (record.empty() ? "" : " (" + record + ")") + ",";
}
