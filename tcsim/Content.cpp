#include "tcsim/Content.h"

#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>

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
  // Many revisions may name one content file: its CRC is read once for as long as its size
  // and time stay the same.
  struct Known {
    std::uintmax_t size;
    fs::file_time_type time;
    std::uint32_t crc;
  };
  static std::unordered_map<std::string, Known> known;
  const fs::path source = SourceOf(content, folder);
  std::error_code ec;
  const fs::directory_entry entry(source, ec);
  const std::uintmax_t size = ec ? 0 : entry.file_size(ec);
  const fs::file_time_type time = ec ? fs::file_time_type() : entry.last_write_time(ec);
  if (!ec) {
    const auto found = known.find(source.string());
    if (found != known.end() && found->second.size == size && found->second.time == time) {
      return found->second.crc;
    }
  }
  bool ok = ForEachChunk(source, [&](const char* data, std::size_t size) {
    crc.Update(data, size);
    return true;
  });
  if (!ok) return 0;
  if (!ec) known[source.string()] = Known{size, time, crc.Value()};
  return crc.Value();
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
