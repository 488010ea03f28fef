#include "svndump/Nodes.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "model/base/Mappings.h"
#include "model/base/RunLog.h"
#include "model/forms/StoredForms.h"
#include "model/plan/TrunkPaths.h"
#include "model/proof/ContentCheck.h"
#include "model/sums/Digests.h"
#include "platform/BufferedOutput.h"
#include "platform/Files.h"
#include "svndump/KeptComparison.h"

void WriteDirectoryNode(TDumpStream& stream, const std::string& nodePath) {
  WriteNodeRecord(stream, {.Path = nodePath, .Kind = svnnode::kDir, .Action = svnnode::kAdd});
}

void WriteMoveNodes(TDumpStream& stream, const std::string& from, const std::string& to,
                    std::int32_t fromNumber) {
  WriteNodeRecord(stream, {.Path = to,
                           .Kind = svnnode::kFile,
                           .Action = svnnode::kAdd,
                           .CopyFromRev = fromNumber,
                           .CopyFromPath = from,
                           .HeadersOnly = true});
  WriteNodeRecord(stream, {.Path = from, .Action = svnnode::kDelete, .HeadersOnly = true});
}

namespace {

struct TTextDigests {
  TMd5 Md5;
  TSha1 Sha1;
  void Update(const char* bytes, std::size_t size) {
    Md5.Update(bytes, size);
    Sha1.Update(bytes, size);
  }
};

// A file node's text: streamed from `Content`, read whole into `Whole` to be summed later, or
// (neither) passed over in the kept part of a continued dump. `Digests` (may be null) hold
// its sums taken before; `Crc` (may be null) sums the bytes streamed.
struct TFileText {
  platform::InputFile* Content = nullptr;
  std::vector<char>* Whole = nullptr;
  std::uint64_t Size = 0;
  TTextDigests* Digests = nullptr;
  TCrc32* Crc = nullptr;
  // Its CR LF line ends were made LF (--text-eol): a check-out gives them back.
  bool LineEndsConverted = false;
  // Instead of `Content`: the text held in memory (StoredForms.h).
  const std::string* Held = nullptr;
};

// The node of a file named `nodeName` at `place`.
void WriteFileNodeOf(TDumpStream& stream, const TCallbackData& data, TSVNPropertyRecord& props,
                     const TFileNodePlace& place, const std::string& nodeName,
                     const TFileText& text) {
  props.Clear();
  // With --text-eol every node says its properties whole: whether a revision's line ends
  // were converted may differ from the last one's.
  const bool wholeProps = data.Settings.TextEol;
  if (place.Added || wholeProps) {
    // The bare name, not the full one: on POSIX a dot in a folder of the path would
    // otherwise be taken for the extension.
    const std::string mimeType = MimeTypeForFile(*data.Mappings, nodeName);
    if (!mimeType.empty()) props.AddProperty("svn:mime-type", mimeType);
  }
  if (text.LineEndsConverted) props.AddProperty("svn:eol-style", "native");
  const std::string_view action = place.Added ? svnnode::kAdd : svnnode::kChange;
  LogLineWith(data, 2, [&] {
    return std::string(action) + " node for " + place.Path + " (" + std::to_string(place.Index) +
           ")";
  });
  const std::string md5 = text.Digests ? text.Digests->Md5.Hex() : "";
  const std::string sha1 = text.Digests ? text.Digests->Sha1.Hex() : "";
  WriteNodeRecord(stream, {.Path = place.Path,
                           .Kind = svnnode::kFile,
                           .Action = action,
                           .Props = &props,
                           .WholeProps = wholeProps && !place.Added,
                           .Content = text.Content,
                           .ContentLength = text.Size,
                           .Held = text.Held,
                           .KeptContent = text.Content == nullptr && text.Whole == nullptr &&
                                          text.Held == nullptr,
                           .Md5 = md5,
                           .Sha1 = sha1,
                           .ContentCrc = text.Crc,
                           .SummedLater = text.Whole});
}

// The whole of `content`, `size` bytes; a file that ends early throws platform::FileError.
std::vector<char> ReadWhole(platform::InputFile& content, std::uint64_t size) {
  std::vector<char> bytes(size);
  for (std::uint64_t copied = 0; copied < size;) {
    copied += platform::ReadNextPart(content, bytes.data() + copied, size - copied, copied, size);
  }
  return bytes;
}

// A text is read whole and summed on the second thread when it leaves room in the buffer for
// its headers; a larger one is read twice, summed here first.
constexpr std::uint64_t kSummedLaterLimit = TDumpStream::kBufferSize / 4;

}  // namespace

void WriteFileNode(TDumpStream& stream, const TCallbackData& data, TSVNPropertyRecord& props,
                   const TFileToWrite& file) {
  platform::InputFile& content = file.Content;
  const std::uint64_t size = file.Size;
  // The digests go before the text. Written anew, a text that fits in the buffer is summed on
  // the second thread after it is buffered; otherwise a first read of the file, which the
  // check-out has just left in the cache, sums it here.
  const bool converted = file.Stored && file.Stored->As == TStoredAs::LineEndsConverted;
  TFileText text{
      .Content = &content, .Size = size, .Crc = file.Crc, .LineEndsConverted = converted};
  if (file.Stored && file.Stored->Held) {
    // Held whole already: summed on the second thread where that goes, else here.
    const std::string& held = *file.Stored->Held;
    std::vector<char> whole;
    std::optional<TTextDigests> digests;
    if (data.Settings.Checksums && size > 0 && stream.Kept() == nullptr &&
        size <= kSummedLaterLimit) {
      whole.assign(held.begin(), held.end());
      text = {.Whole = &whole, .Size = size, .LineEndsConverted = converted};
    } else {
      if (data.Settings.Checksums && size > 0) {
        digests.emplace();
        digests->Update(held.data(), held.size());
      }
      text = {.Size = size,
              .Digests = digests ? &*digests : nullptr,
              .LineEndsConverted = converted,
              .Held = &held};
    }
    WriteFileNodeOf(stream, data, props, file.Place, file.NodeName, text);
    return;
  }
  std::optional<TTextDigests> digests;
  std::vector<char> whole;
  if (data.Settings.Checksums && size > 0 && stream.Kept() == nullptr &&
      size <= kSummedLaterLimit) {
    whole = ReadWhole(content, size);
    if (text.Crc != nullptr) text.Crc->Update(whole.data(), whole.size());
    text = {.Whole = &whole, .Size = size, .LineEndsConverted = converted};
  } else if (data.Settings.Checksums && size > 0) {
    digests.emplace();
    std::vector<char> chunk(std::min<std::uint64_t>(size, 1 << 16));
    for (std::size_t got; (got = content.Read(chunk.data(), chunk.size())) > 0;) {
      digests->Update(chunk.data(), got);
    }
    content.Seek(0);
    text.Digests = &*digests;
  }
  WriteFileNodeOf(stream, data, props, file.Place, file.NodeName, text);
}

void WriteKeptFileNode(TDumpStream& stream, const TCallbackData& data, TSVNPropertyRecord& props,
                       const TFileNodePlace& place, const std::string& nodeName,
                       std::uint64_t size) {
  std::optional<TTextDigests> digests;
  TKeptComparison* kept = stream.Kept();
  TKeptRecord node;
  // The kept text's own digests: the comparison of its headers then proves them as well.
  if (data.Settings.Checksums && size > 0 && kept != nullptr &&
      ReadNodeRecordAt(kept->Bytes(), kept->Position(), kept->KeepBytes(), node)) {
    digests.emplace();
    kept->ReadKept(node.BodyStart + node.PropLength, node.TextLength,
                   [&](const char* bytes, std::size_t got) { digests->Update(bytes, got); });
  }
  WriteFileNodeOf(stream, data, props, place, nodeName,
                  {.Size = size, .Digests = digests ? &*digests : nullptr});
}
