#include "tcsim/Content.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/Files.h"
#include "tcsim/Crc32.h"
#include "tcsim/FsPath.h"

namespace tcsim {

namespace fs = std::filesystem;

// What is known of one content file for as long as its stamp stays the same.
struct KnownContentFile {
  platform::FileStamp stamp;
  std::optional<std::uint32_t> crc;
  std::optional<std::string> bytes;  // a small file's bytes
};

namespace {

// Small content files are kept in memory, up to this much in all: a repository whose
// revisions share a few files then costs no read per check-out.
constexpr std::uint64_t kKeptFileSize = 64 * 1024;
constexpr std::uint64_t kKeptInAll = 64 * 1024 * 1024;

struct KnownFiles {
  std::unordered_map<std::string, KnownContentFile> byPath;  // by UTF-8 path
  std::uint64_t keptBytes = 0;
};

KnownFiles& TheKnownFiles() {
  static KnownFiles known;
  return known;
}

// The content file's full path: found when the repository loaded; a content made otherwise is
// taken relative to the working folder.
const std::string& SourceOf(const Content& content) {
  return content.path ? *content.path : content.relativePath;
}

// The content file as it is now, from one look at it: what was learnt of it before is kept
// only while that look is the same.
KnownContentFile& LookAt(const std::string& source) {
  KnownFiles& known = TheKnownFiles();
  const platform::FileStamp stamp = platform::StampOfFile(source);
  KnownContentFile& entry = known.byPath[source];
  if (!(entry.stamp == stamp)) {
    if (entry.bytes) known.keptBytes -= entry.bytes->size();
    entry = KnownContentFile{stamp, std::nullopt, std::nullopt};
  }
  return entry;
}

// Hands the content file to `sink` chunk by chunk; false on a read error.
template <typename Sink>
bool ForEachChunk(const std::string& source, Sink sink) {
  try {
    platform::InputFile in(source);
    // Not zeroed: it is filled before it is read, and zeroing a chunk per check-out cost more
    // than the check-out.
    auto buffer = std::make_unique_for_overwrite<char[]>(kCopyChunk);
    while (std::size_t got = in.Read(buffer.get(), kCopyChunk)) {
      if (!sink(buffer.get(), got)) return false;
    }
    return true;
  } catch (const platform::FileError&) {
    return false;
  }
}

// Reads the file once for its CRC, keeping its bytes when it is small and there is room.
bool Learn(const std::string& source, KnownContentFile& entry) {
  KnownFiles& known = TheKnownFiles();
  const bool keep =
      entry.stamp.size <= kKeptFileSize && known.keptBytes + entry.stamp.size <= kKeptInAll;
  std::string bytes;
  Crc32 crc;
  const bool ok = ForEachChunk(source, [&](const char* data, std::size_t size) {
    crc.Update(data, size);
    if (keep) bytes.append(data, size);
    return true;
  });
  if (!ok) return false;
  entry.crc = crc.Value();
  // A file that changed size while it was read is not taken for known.
  if (keep && bytes.size() == entry.stamp.size) {
    known.keptBytes += bytes.size();
    entry.bytes = std::move(bytes);
  }
  return true;
}

}  // namespace

KnownContentFile& ContentFacts::Look(const Content& content) {
  auto [at, added] = looked_.try_emplace(content.relativePath, nullptr);
  if (added) at->second = &LookAt(SourceOf(content));
  return *at->second;
}

std::uint64_t ContentFacts::Size(const Content& content) {
  if (!content.fromFile) return content.bytes.size();
  return Look(content).stamp.size;
}

std::uint32_t ContentFacts::Crc(const Content& content) {
  if (!content.fromFile) {
    Crc32 crc;
    crc.Update(content.bytes.data(), content.bytes.size());
    return crc.Value();
  }
  KnownContentFile& entry = Look(content);
  if (!entry.stamp.isFile || (!entry.crc && !Learn(SourceOf(content), entry))) return 0;
  return *entry.crc;
}

Written WriteContent(const Content& content, const std::string& target) {
  std::optional<platform::OutputFile> out;
  try {
    out.emplace(target, platform::OutputFile::NewOnly{});
  } catch (const platform::FileExistsError&) {
    return Written::kNameTaken;
  } catch (const platform::FileError&) {
    return Written::kFailed;
  }
  bool ok = true;
  try {
    if (!content.fromFile) {
      out->Write(content.bytes.data(), content.bytes.size());
    } else {
      const std::string& source = SourceOf(content);
      KnownContentFile& entry = LookAt(source);
      if (entry.stamp.isFile && entry.stamp.size <= kKeptFileSize && !entry.crc) {
        Learn(source, entry);
      }
      if (entry.bytes) {
        out->Write(entry.bytes->data(), entry.bytes->size());
      } else {
        ok = entry.stamp.isFile && ForEachChunk(source, [&](const char* data, std::size_t size) {
               out->Write(data, size);
               return true;
             });
      }
    }
    out->Close();
  } catch (const platform::FileError&) {
    ok = false;
  }
  if (!ok) {
    out.reset();
    std::error_code ec;
    fs::remove(PathFromUtf8(target), ec);
  }
  return ok ? Written::kWritten : Written::kFailed;
}

}  // namespace tcsim
