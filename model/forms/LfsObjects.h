// Git LFS during the conversion: the pointer text that a commit holds in place of a large
// file, and the object store where the file's content goes under its SHA-256.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/sums/Digests.h"
#include "platform/BufferedOutput.h"
#include "platform/Files.h"

inline constexpr std::string_view kLfsPointerVersion = "https://git-lfs.github.com/spec/v1";

// The pointer of a content of `size` bytes with the SHA-256 `oid` (64 lower-case hex digits):
// "version ...\noid sha256:...\nsize ...\n", its keys sorted after the version, each line
// ended by LF. An empty content is its own pointer: empty, with no object behind it.
std::string LfsPointer(std::string_view oid, std::uint64_t size);
// Its length, known before the content has passed (the oid has always 64 digits), for a
// `data` header that goes ahead of it.
std::size_t LfsPointerSize(std::uint64_t size);

// Where a store in `dir` keeps the object `oid`: dir/<oid[0:2]>/<oid[2:4]>/<oid>.
std::string LfsObjectPath(const std::string& dir, std::string_view oid);

// One object written into the store in `dir` as its content passes, in one pass and with flat
// memory: the content goes to a temporary file in dir/tmp while it is summed, and is renamed
// into place by Finish() once the sum names it. An object the store has already is not
// written again. The final name only ever holds a whole object: an unfinished writer (a
// failure, an abort) removes its temporary.
//   TLfsObjectWriter object(dir);
//   object.Update(chunk, size);  // or CopyFrom(input, size)
//   std::string pointer = LfsPointer(object.Finish(), object.Size());
class TLfsObjectWriter {
 public:
  // Makes dir/tmp where needed and the temporary file in it. Throws FileError.
  explicit TLfsObjectWriter(std::string dir);
  ~TLfsObjectWriter();
  TLfsObjectWriter(const TLfsObjectWriter&) = delete;
  TLfsObjectWriter& operator=(const TLfsObjectWriter&) = delete;

  // The next part of the content. Throws WriteError.
  void Update(const void* data, std::size_t size);
  // Exactly `size` bytes of `source` from where it stands, each chunk also shown to `seen`
  // (a CRC taken in the same read). A source that ends early throws FileError naming it.
  void CopyFrom(platform::InputFile& source, std::uint64_t size,
                const std::function<void(const char*, std::size_t)>& seen = nullptr);
  // Puts the object in place, or removes the temporary when the store has it already (or
  // when the content is empty, which needs no object); returns the oid. Throws FileError.
  std::string Finish();

  std::uint64_t Size() const { return size_; }
  // After Finish(): whether this writer put the object there.
  bool Stored() const { return stored_; }

 private:
  void RemoveTemporary();

  std::string dir_;
  std::string temporary_;
  std::optional<platform::OutputFile> output_;  // until closed
  TSha256 sum_;
  std::uint64_t size_ = 0;
  bool finished_ = false;
  bool stored_ = false;
};
