#include "tcsim/Content.h"

#include <fstream>
#include <memory>

#include "tcsim/Crc32.h"
#include "tcsim/FsPath.h"

namespace tcsim {

namespace fs = std::filesystem;

namespace {

fs::path SourceOf(const Content& content, const fs::path& folder) {
  return folder / PathFromUtf8(content.relativePath);
}

// Hands the content file to `sink` chunk by chunk; false on a read error.
template <typename Sink>
bool ForEachChunk(const fs::path& source, Sink sink) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  // Not zeroed: it is filled before it is read, and zeroing a chunk per check-out cost more
  // than the check-out.
  auto buffer = std::make_unique_for_overwrite<char[]>(kCopyChunk);
  for (;;) {
    in.read(buffer.get(), static_cast<std::streamsize>(kCopyChunk));
    std::streamsize got = in.gcount();
    if (got > 0 && !sink(buffer.get(), static_cast<std::size_t>(got))) return false;
    if (!in) return in.eof() && !in.bad();
  }
}

}  // namespace

std::uint64_t ContentSize(const Content& content, const fs::path& folder) {
  if (!content.fromFile) return content.bytes.size();
  std::error_code ec;
  std::uintmax_t size = fs::file_size(SourceOf(content, folder), ec);
  return ec ? 0 : size;
}

std::uint32_t ContentCrc(const Content& content, const fs::path& folder) {
  Crc32 crc;
  if (!content.fromFile) {
    crc.Update(content.bytes.data(), content.bytes.size());
    return crc.Value();
  }
  bool ok = ForEachChunk(SourceOf(content, folder), [&](const char* data, std::size_t size) {
    crc.Update(data, size);
    return true;
  });
  return ok ? crc.Value() : 0;
}

bool WriteContent(const Content& content, const fs::path& folder, const fs::path& target) {
  bool ok;
  {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    if (content.fromFile) {
      ok = ForEachChunk(SourceOf(content, folder), [&](const char* data, std::size_t size) {
        out.write(data, static_cast<std::streamsize>(size));
        return static_cast<bool>(out);
      });
    } else {
      out.write(content.bytes.data(), static_cast<std::streamsize>(content.bytes.size()));
      ok = static_cast<bool>(out);
    }
    out.close();
    ok = ok && !out.fail();
  }
  if (!ok) {
    std::error_code ec;
    fs::remove(target, ec);
  }
  return ok;
}

}  // namespace tcsim
