/*
 * Sends the dump's bytes one of two ways: while `kept_` is set they are compared with the start of
 * the existing file, and afterwards they go to the buffered output. StartWriting() makes that
 * switch, and nothing here turns it back. WriteSummedLater() works only after the switch and
 * PassKept() only before it.
 */
#include "svndump/DumpStream.h"

#include <algorithm>

#include "model/sums/Crc32.h"
#include "platform/Files.h"
#include "svndump/BackgroundDigests.h"
#include "svndump/KeptComparison.h"

std::uint64_t TContinuedFileBytes::Size() const { return file_.Size(); }

std::size_t TContinuedFileBytes::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
  return file_.ReadAt(offset, data, size);
}

TDumpStream::TDumpStream(const std::string& path) : output_(platform::OutputFile(path)) {}

TDumpStream::TDumpStream(platform::OutputFile output) : output_(std::move(output)) {}

TDumpStream::TDumpStream(platform::OutputFile file, std::uint64_t keepBytes)
    : output_(std::move(file)) {
  // With nothing kept, `kept_` stays null and the stream writes from its first call, without
  // needing StartWriting().
  if (keepBytes == 0) {
    output_.File().CutAt(0);
    return;
  }
  // Refers to the file inside `output_`, which therefore has to outlive it.
  keptBytes_ = std::make_unique<TContinuedFileBytes>(output_.File());
  kept_ = std::make_unique<TKeptComparison>(*keptBytes_, keepBytes);
}

// A file still being compared has nothing buffered: the output closes it as it was.
TDumpStream::~TDumpStream() = default;

void TDumpStream::StartWriting(const std::string& where) {
  // Already writing, so a repeated call does nothing.
  if (!kept_) return;
  // Comes before the cut, so that a comparison that stopped short throws while the file is still
  // whole.
  kept_->ExpectEnd(where);
  try {
    // Drops the tail that is written again: with 5000 bytes kept of 5300, the last 300 go and the
    // next write lands at 5000.
    output_.CutAt(kept_->KeepBytes());
  } catch (const platform::WriteError& e) {
    throw DumpWriteError(e.what());
  }
  // Only after the cut has succeeded, since a null `kept_` is what sends later calls to the
  // output.
  kept_.reset();
  keptBytes_.reset();
}

std::uint64_t TDumpStream::Position() const {
  return kept_ ? kept_->Position() : output_.Position();
}

void TDumpStream::Write(const void* data, std::size_t size) {
  if (kept_) {
    kept_->Compare(static_cast<const char*>(data), size);
    return;
  }
  try {
    output_.Write(data, size);
  } catch (const platform::WriteError& e) {
    throw DumpWriteError(e.what());
  }
}

void TDumpStream::WriteFrom(platform::InputFile& source, std::uint64_t size, TCrc32* crc) {
  if (!kept_) {
    try {
      if (crc != nullptr) {
        output_.WriteFrom(source, size,
                          [crc](const char* bytes, std::size_t got) { crc->Update(bytes, got); });
      } else {
        output_.WriteFrom(source, size);
      }
    } catch (const platform::WriteError& e) {
      throw DumpWriteError(e.what());
    }
    return;
  }
  // While comparing, the bytes are read only to be compared.
  std::vector<char> chunk(std::min<std::uint64_t>(size, kBufferSize));
  std::uint64_t copied = 0;
  while (copied < size) {
    // Never asks for more than is left, so the source ends up just after `size` bytes. With room
    // for 10 and a size of 25, full reads take 10, 10 and 5.
    const std::size_t room = std::min<std::uint64_t>(chunk.size(), size - copied);
    const std::size_t got = platform::ReadNextPart(source, chunk.data(), room, copied, size);
    // The caller gets the same sum whether the bytes are compared or written.
    if (crc != nullptr) crc->Update(chunk.data(), got);
    kept_->Compare(chunk.data(), got);
    copied += got;
  }
}

void TDumpStream::WriteSummedLater(std::string_view head, std::size_t md5At, std::size_t sha1At,
                                   std::vector<char> content) {
  if (kept_) throw std::logic_error("TDumpStream::WriteSummedLater() while comparing");
  if (head.size() + content.size() > kBufferSize) {
    // Too large to wait in the buffer, so the digests go into a copy of `head` before anything is
    // written.
    std::string summed(head);
    TBackgroundDigests::SumInto(summed.data() + md5At, summed.data() + sha1At, content);
    Write(summed);
    Write(content.data(), content.size());
    return;
  }
  if (!digests_) {
    digests_ = std::make_unique<TBackgroundDigests>();
    // The finisher holds a plain pointer, so `digests_` must live until the output's last flush.
    output_.SetFinisher(
        [digests = digests_.get()](char* data, std::size_t size, std::uint64_t position) {
          digests->Finish(data, size, position);
        });
  }
  try {
    // Both in the buffer together, so that no flush comes between them and the digests' places.
    output_.MakeRoom(head.size() + content.size());
    // Turns offsets in `head` into positions in the dump: with `at` 10000 and `md5At` 120, the MD5
    // goes to 10120.
    const std::uint64_t at = output_.Position();
    output_.Write(head);
    output_.Write(content.data(), content.size());
    // Moves `content` away, so it has to come after the write that copies it.
    digests_->Add(std::move(content), at + md5At, at + sha1At);
  } catch (const platform::WriteError& e) {
    throw DumpWriteError(e.what());
  }
}

void TDumpStream::PassKept(std::uint64_t size) {
  if (!kept_) throw std::logic_error("TDumpStream::PassKept() while writing");
  kept_->Pass(size);
}

void TDumpStream::Close() {
  try {
    output_.Close();
  } catch (const platform::WriteError& e) {
    throw DumpWriteError(e.what());
  }
}

const std::string& TDumpStream::Path() const { return output_.Path(); }
