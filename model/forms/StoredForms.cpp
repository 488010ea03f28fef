#include "model/forms/StoredForms.h"

#include <vector>

#include "model/base/RunContext.h"
#include "model/forms/LfsObjects.h"
#include "model/sums/Crc32.h"
#include "platform/BufferedOutput.h"
#include "platform/Process.h"

namespace {

// Large enough that a read costs little per byte, small enough to stay in the cache.
constexpr std::size_t kChunk = 1 << 18;
// A content up to this size is read whole, judged and converted in memory: for the many small
// files of a history, a converted copy on disk would cost more than the content itself.
constexpr std::uint64_t kHeldLimit = 1 << 20;

}  // namespace

TStoredFile::~TStoredFile() {
  if (sidePath_.empty()) return;
  side_.reset();
  std::string ignored;
  // Its folder goes at the end of the run in any case.
  platform::DeleteFileForced(sidePath_, ignored);
}

TStoredForms::TStoredForms(const TRunSettings& settings, const std::string& tempDir,
                           const TRules* rules)
    : textEol_(settings.TextEol),
      lfs_(settings.Format == TOutputFormat::GitFastImport &&
           (settings.UsesLfs() || (rules != nullptr && !rules->LfsGlobs().empty()))),
      threshold_(settings.LfsThreshold),
      objects_(settings.LfsObjects),
      tempDir_(tempDir),
      rules_(rules) {
  if (!lfs_ || settings.LfsPatterns.empty()) return;
  std::string lines;
  for (const std::string& glob : settings.LfsPatterns) lines += "lfs " + glob + "\n";
  patterns_ = TRules::Parse(lines, "--lfs");
}

void TStoredForms::Store(const std::string& trunkPath, platform::InputFile& content,
                         std::uint64_t size, TCrc32* crc, TStoredFile& stored) {
  stored.Content = &content;
  stored.Crc = crc;
  stored.Form.StoredSize = size;
  if (!Active()) return;
  if (lfs_) {
    const bool byPattern =
        (patterns_ && patterns_->IsLfs(trunkPath)) || (rules_ && rules_->IsLfs(trunkPath));
    const bool bySize =
        !byPattern && threshold_ > 0 && (size >= threshold_ || bySize_.contains(trunkPath));
    if (byPattern || bySize) {
      // One pass: the object is written and summed while the CRC is taken.
      TLfsObjectWriter object(objects_);
      object.CopyFrom(content, size, [crc](const char* bytes, std::size_t got) {
        if (crc != nullptr) crc->Update(bytes, got);
      });
      stored.Form.As = TStoredAs::LfsPointer;
      stored.Form.LfsOid = object.Finish();
      stored.Form.Held = LfsPointer(stored.Form.LfsOid, size);
      stored.Form.StoredSize = stored.Form.Held->size();
      stored.Form.LfsBySize = bySize;
      stored.Content = nullptr;
      stored.Crc = nullptr;
      if (bySize) bySize_.insert(trunkPath);
      return;
    }
  }
  if (!textEol_) return;

  if (size <= kHeldLimit) {
    StoreHeld(content, size, crc, stored);
    return;
  }
  // Whether to convert depends on the whole content: it is read once to judge it (and for its
  // CRC), then once more, converted or not, by the writer.
  if (chunk_.empty()) chunk_.resize(kChunk);
  std::vector<char>& chunk = chunk_;
  TLineEndClassifier classifier;
  for (std::uint64_t read = 0; read < size;) {
    const std::size_t got = platform::ReadNextPart(content, chunk.data(), chunk.size(), read, size);
    classifier.Update(chunk.data(), got);
    if (crc != nullptr) crc->Update(chunk.data(), got);
    read += got;
  }
  content.Seek(0);
  stored.Crc = nullptr;
  stored.Form.Kind = classifier.Kind();
  stored.Form.LoneLf = classifier.LoneLfCount() > 0;
  if (!HandlingOf(*stored.Form.Kind).convertToLf) return;

  // The converted text goes to a file of our own, which the writer copies like any content.
  if (!folder_) folder_.emplace(tempDir_);
  stored.sidePath_ = platform::JoinPath(folder_->Path(), "converted");
  {
    // Made anew (the last one was removed): a file emptied by truncation is written out on
    // closing by some file systems, and its removal then waits for that.
    platform::OutputFile out(stored.sidePath_, platform::OutputFile::NewOnly{});
    if (converted_.empty()) converted_.resize(kChunk + 1);
    std::vector<char>& converted = converted_;
    TCrLfToLf toLf;
    for (std::uint64_t read = 0; read < size;) {
      const std::size_t got =
          platform::ReadNextPart(content, chunk.data(), chunk.size(), read, size);
      out.Write(converted.data(), toLf.Convert(chunk.data(), got, converted.data()));
      read += got;
    }
    out.Write(converted.data(), toLf.Finish(converted.data()));
    out.Close();
  }
  content.Seek(0);
  stored.side_.emplace(stored.sidePath_);
  stored.Content = &*stored.side_;
  stored.Form.As = TStoredAs::LineEndsConverted;
  stored.Form.StoredSize = classifier.SizeAsLf();
}

void TStoredForms::StoreHeld(platform::InputFile& content, std::uint64_t size, TCrc32* crc,
                             TStoredFile& stored) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  for (std::uint64_t read = 0; read < size;) {
    read += platform::ReadNextPart(content, bytes.data() + read,
                                   static_cast<std::size_t>(size - read), read, size);
  }
  if (crc != nullptr) crc->Update(bytes.data(), bytes.size());
  TLineEndClassifier classifier;
  classifier.Update(bytes.data(), bytes.size());
  stored.Crc = nullptr;
  stored.Content = nullptr;
  stored.Form.Kind = classifier.Kind();
  stored.Form.LoneLf = classifier.LoneLfCount() > 0;
  if (HandlingOf(*stored.Form.Kind).convertToLf) {
    std::string converted(bytes.size() + 1, '\0');
    TCrLfToLf toLf;
    std::size_t used = toLf.Convert(bytes.data(), bytes.size(), converted.data());
    used += toLf.Finish(converted.data() + used);
    converted.resize(used);
    bytes = std::move(converted);
    stored.Form.As = TStoredAs::LineEndsConverted;
  }
  stored.Form.StoredSize = bytes.size();
  stored.Form.Held = std::move(bytes);
}

std::vector<std::string> LfsAttributePatterns(const std::vector<std::string>& globs) {
  std::vector<std::string> patterns;
  patterns.reserve(globs.size());
  for (const std::string& glob : globs) {
    if (glob.empty() || glob.back() != '/') {
      patterns.push_back(glob);
      continue;
    }
    // A folder's glob with no other "/" names that folder at any depth, as .gitattributes
    // takes only a pattern without one; any other is held to the top in both.
    const std::string folder = glob.substr(0, glob.size() - 1);
    patterns.push_back((folder.find('/') == std::string::npos ? "**/" : "") + folder + "/**");
  }
  return patterns;
}
