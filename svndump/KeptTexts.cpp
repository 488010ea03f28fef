/*
 * Decides whether a kept file text can stand without checking its revision out again.
 * ConfirmTextProof settles kept.Proof once, from the first non-empty content it is given, by
 * matching its size and CRC-32 with the client's figures. KeptTextIsRevision relies on those
 * figures only in the Crc32 state, so it answers false until a confirmation has succeeded.
 */
#include "svndump/KeptTexts.h"

#include <vector>

#include "model/base/RunLog.h"
#include "model/run/CheckOut.h"
#include "model/sums/Crc32.h"
#include "platform/Files.h"
#include "svndump/DumpRecords.h"

namespace {

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path is the name.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string RevisionText(const TTCFileRevisionRecord& revision, const TTCFileRecord& file) {
  return file.Name + " revision " + revision.Name + " (ID " + std::to_string(revision.ID) + ")";
}

}  // namespace

bool KeptTextIsRevision(TKeptComparison& kept, const TTCFileRevisionRecord& revision,
                        const TTCFileRecord& file, const std::string& nodePath) {
  // A negative OriginalSize would become a huge unsigned length in the comparison below, so it is
  // turned away first.
  if (kept.Proof != TTextProof::Crc32 || revision.OriginalSize < 0) return false;
  try {
    TKeptRecord node;
    if (!ReadNodeRecordAt(kept.Bytes(), kept.Position(), kept.KeepBytes(), node) ||
        node.Kind != svnnode::kFile || node.Path != nodePath ||
        node.TextLength != static_cast<std::uint64_t>(revision.OriginalSize)) {
      return false;
    }
    // The products of a check-out follow one another in name order; one after the file
    // itself would be written next.
    TKeptRecord next;
    if (ReadNodeRecordAt(kept.Bytes(), node.End, kept.KeepBytes(), next) &&
        next.Kind == svnnode::kFile && ParentOf(next.Path) == ParentOf(nodePath) &&
        MatchesCheckOutName(file.Name, NameOf(next.Path))) {
      return false;
    }
    // The text follows the property block: BodyStart 1000 and PropLength 40 start the sum at byte
    // 1040. Reading by offset leaves the comparison's position unchanged, whichever answer is
    // given.
    return kept.Crc32At(node.BodyStart + node.PropLength, node.TextLength) ==
           static_cast<std::uint32_t>(revision.CRC);
  } catch (const DumpReadError&) {
    // Not a record this writer wrote: the byte comparison after a check-out names it.
    return false;
  }
}

void ConfirmTextProof(TKeptComparison& kept, TCallbackData& data,
                      const TTCFileRevisionRecord& revision, const TTCFileRecord& file,
                      platform::InputFile& content) {
  if (kept.Proof != TTextProof::Unconfirmed) return;
  const std::uint64_t size = content.Size();
  // The state stays Unconfirmed, so a later text with content can still settle it.
  if (size == 0) return;
  TCrc32 crc;
  std::vector<char> chunk(1 << 16);
  for (std::size_t got; (got = content.Read(chunk.data(), chunk.size())) > 0;) {
    crc.Update(chunk.data(), got);
  }
  // The node's text is copied from the same open file next.
  content.Seek(0);
  // Both figures are compared as unsigned 32-bit values: a CRC held as -1 matches a computed
  // 0xFFFFFFFF. The measured size keeps its 64 bits, so a text of 4 GiB or more cannot match by
  // wrapping.
  if (size == static_cast<std::uint32_t>(revision.OriginalSize) &&
      crc.Value() == static_cast<std::uint32_t>(revision.CRC)) {
    kept.Proof = TTextProof::Crc32;
    LogLine(data, 1,
            "Kept file contents are proven by the client's CRC-32 and size, which the check-out "
            "of " +
                RevisionText(revision, file) + " confirms");
  } else {
    kept.Proof = TTextProof::CheckOut;
    LogLine(data, 1,
            "The client's CRC and size of " + RevisionText(revision, file) +
                " are not those of its check-out: every kept file revision is checked out "
                "again and compared byte for byte");
  }
}
