// The form in which a file revision's content goes into the output, chosen by the run for
// every output format: as it is; with its CR LF line ends made LF (--text-eol); or, in Git,
// as a Git LFS pointer whose object goes to the store (--lfs-threshold, --lfs). The content
// is read once to choose, summing its CRC on the way (the content check reads nothing twice),
// and the writer then copies the stored form.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/forms/LineEnds.h"
#include "model/rules/Rules.h"
#include "platform/Files.h"

class TCrc32;
struct TRunSettings;

enum class TStoredAs : std::uint8_t {
  AsItIs,
  LineEndsConverted,  // CR LF made LF
  LfsPointer,         // the pointer; the content went to the object store
};

struct TStoredForm {
  TStoredAs As = TStoredAs::AsItIs;
  // With --text-eol, for a content not in LFS: how Git's text=auto takes it.
  std::optional<TLineEndKind> Kind;
  // Of such a content: it has an LF without a CR before it.
  bool LoneLf = false;
  // In LFS for its size (or once was): its path keeps it there, and .gitattributes names it.
  bool LfsBySize = false;
  std::string LfsOid;
  // The stored bytes when they are held here rather than in a file: an LFS pointer, or a
  // content small enough to be read whole (converted or not), which then is read once.
  std::optional<std::string> Held;
  // The bytes that the output holds for it: the pointer's, the converted text's, or the
  // content's own.
  std::uint64_t StoredSize = 0;
};

// What the .gitattributes and .gitignore of a conversion to Git are made of (besides the
// options), kept across updates.
struct TMetaFileParts {
  // Per path (from the top): the attributes its stored form needs.
  std::map<std::string, std::string> PathAttributes;
  // The history's own files at the top, as last written.
  std::optional<std::string> HistoryAttributes;
  std::optional<std::string> HistoryIgnore;
  // The texts the last commit holds; none before the first.
  std::optional<std::string> WrittenAttributes;
  std::optional<std::string> WrittenIgnore;

  bool operator==(const TMetaFileParts&) const = default;
};

// The stored form of one product, with the file that the writer copies (the product itself,
// at its start, or a converted copy beside it, removed with this object).
class TStoredFile {
 public:
  TStoredFile() = default;
  // Removes the converted copy, so that the next is made anew.
  ~TStoredFile();
  TStoredFile(const TStoredFile&) = delete;
  TStoredFile& operator=(const TStoredFile&) = delete;

  TStoredForm Form;
  // Where the writer reads the stored bytes from, when they are not Form.Held.
  platform::InputFile* Content = nullptr;
  // The CRC the writer still has to sum as it copies (null once it was summed here).
  TCrc32* Crc = nullptr;

 private:
  friend class TStoredForms;
  std::string sidePath_;  // the converted copy
  std::optional<platform::InputFile> side_;
};

// The choices of one run, and the paths that stay in LFS for their size across it and its
// updates.
class TStoredForms {
 public:
  // Throws TRulesError for an --lfs glob that is not well formed.
  // Converted texts are written to a folder of our own in `tempDir`, made when first needed.
  TStoredForms(const TRunSettings& settings, const std::string& tempDir,
               const TRules* rules = nullptr);

  // Whether any option asks for another form than the content as it is.
  bool Active() const { return textEol_ || lfs_; }

  // Paths (trunk-relative) once chosen for their size: they stay in LFS.
  void KeepInLfs(const std::string& trunkPath) { bySize_.insert(trunkPath); }
  const std::set<std::string>& LfsBySize() const { return bySize_; }

  // Chooses the form of `content` (`size` bytes, open at its start) for `trunkPath`, and makes
  // it. `crc`, unless null, sums the content's own bytes. Throws platform::FileError.
  void Store(const std::string& trunkPath, platform::InputFile& content, std::uint64_t size,
             TCrc32* crc, TStoredFile& stored);

 private:
  void StoreHeld(platform::InputFile& content, std::uint64_t size, TCrc32* crc,
                 TStoredFile& stored);

  bool textEol_ = false;
  bool lfs_ = false;
  std::uint64_t threshold_ = 0;
  std::string objects_;
  std::string tempDir_;
  std::optional<platform::PrivateFolder> folder_;
  std::optional<TRules> patterns_;  // the --lfs globs, as lfs rules
  const TRules* rules_ = nullptr;
  std::set<std::string> bySize_;
  // Kept from content to content: most are small, and a fresh buffer each would cost more
  // than reading them.
  std::vector<char> chunk_;
  std::vector<char> converted_;
};

// The --lfs globs as patterns of .gitattributes that mean them: a folder's ("bin/") as
// everything below it ("**/bin/**"). Git matches letter case as it stands, where the globs
// ignore it.
std::vector<std::string> LfsAttributePatterns(const std::vector<std::string>& globs);
