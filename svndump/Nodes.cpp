#include "svndump/Nodes.h"

#include <optional>
#include <vector>

#include "model/ContentCheck.h"
#include "model/Digests.h"
#include "model/Mappings.h"
#include "model/RunLog.h"
#include "model/TrunkPaths.h"
#include "platform/Files.h"
#include "svndump/KeptComparison.h"

void WriteDirectoryNode(TDumpStream& stream, const std::string& nodePath) {
  WriteNodeRecord(stream, {.Path = nodePath, .Kind = svnnode::kDir, .Action = svnnode::kAdd});
}

std::string AddDirectoryNodes(TDumpStream& stream, TCallbackData& data, std::uint32_t folderId) {
  return AddFolderPath(data, folderId,
                       [&](const std::string& nodePath) { WriteDirectoryNode(stream, nodePath); });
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

// The node of a file named `nodeName` in `dirPath` with `size` bytes of content from
// `content`, or, without one, passed over in the kept part of a continued dump. `digests`
// (may be null) hold the text's sums; `crc` (may be null) sums the bytes copied. Returns the
// node's path.
std::string WriteFileNodeOf(TDumpStream& stream, TCallbackData& data, const std::string& dirPath,
                            TSVNPropertyRecord& props, const std::string& nodeName,
                            platform::InputFile* content, std::uint64_t size, TTextDigests* digests,
                            TCrc32* crc) {
  props.Clear();
  const TFileNodePlace place = PlaceFileNode(data, dirPath, nodeName);
  if (place.Added) {
    // The bare name, not the full one: on POSIX a dot in a folder of the path would
    // otherwise be taken for the extension.
    const std::string mimeType = MimeTypeForFile(*data.Mappings, nodeName);
    if (!mimeType.empty()) props.AddProperty("svn:mime-type", mimeType);
  }
  const std::string_view action = place.Added ? svnnode::kAdd : svnnode::kChange;
  LogLineWith(data, 2, [&] {
    return std::string(action) + " node for " + place.Path + " (" + std::to_string(place.Index) +
           ")";
  });
  const std::string md5 = digests ? digests->Md5.Hex() : "";
  const std::string sha1 = digests ? digests->Sha1.Hex() : "";
  WriteNodeRecord(stream, {.Path = place.Path,
                           .Kind = svnnode::kFile,
                           .Action = action,
                           .Props = &props,
                           .Content = content,
                           .ContentLength = size,
                           .KeptContent = content == nullptr,
                           .Md5 = md5,
                           .Sha1 = sha1,
                           .ContentCrc = crc});
  return place.Path;
}

}  // namespace

bool WriteFileNode(TDumpStream& stream, TCallbackData& data, const std::string& dirPath,
                   TSVNPropertyRecord& props, const std::string& fullFileName,
                   const std::string& nodeName, TTakenProduct* taken) {
  {
    platform::InputFile content(fullFileName);
    const std::uint64_t size = content.Size();
    // What a continued dump keeps was counted by the run that wrote it.
    if (stream.Kept() == nullptr) data.Counts.ContentBytes += size;
    // The digests go before the text: a first read of the file, which the check-out has just
    // left in the cache.
    std::optional<TTextDigests> digests;
    if (data.Settings.Checksums && size > 0) {
      digests.emplace();
      std::vector<char> chunk(1 << 16);
      for (std::size_t got; (got = content.Read(chunk.data(), chunk.size())) > 0;) {
        digests->Update(chunk.data(), got);
      }
      content.Seek(0);
    }
    const std::string path =
        WriteFileNodeOf(stream, data, dirPath, props, nodeName, &content, size,
                        digests ? &*digests : nullptr, taken ? &taken->Crc : nullptr);
    if (taken != nullptr) {
      taken->OutputPath = path;
      taken->Size = size;
    }
  }
  std::string error;
  if (!platform::DeleteFileForced(fullFileName, error)) {
    // The line is fixed as it stands, without the system's reason in `error`; a check-out
    // folder that cannot be removed in the end is named at level 0.
    LogLine(data, 2, "Failed to delete " + fullFileName);
    return false;
  }
  return true;
}

std::string WriteKeptFileNode(TDumpStream& stream, TCallbackData& data, const std::string& dirPath,
                              TSVNPropertyRecord& props, const std::string& nodeName,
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
  return WriteFileNodeOf(stream, data, dirPath, props, nodeName, nullptr, size,
                         digests ? &*digests : nullptr, nullptr);
}
