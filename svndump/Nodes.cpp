#include "svndump/Nodes.h"

#include "model/Mappings.h"
#include "model/RunLog.h"
#include "model/TrunkPaths.h"
#include "platform/Files.h"

void WriteDirectoryNode(TDumpStream& stream, const std::string& nodePath) {
  WriteNodeRecord(stream, {.Path = nodePath, .Kind = svnnode::kDir, .Action = svnnode::kAdd});
}

std::string AddDirectoryNodes(TDumpStream& stream, TCallbackData& data, std::uint32_t folderId) {
  return AddFolderPath(data, folderId,
                       [&](const std::string& nodePath) { WriteDirectoryNode(stream, nodePath); });
}

namespace {

// The node of a file named `nodeName` in `dirPath` with `size` bytes of content from
// `content`, or, without one, passed over in the kept part of a continued dump.
void WriteFileNodeOf(TDumpStream& stream, TCallbackData& data, const std::string& dirPath,
                     TSVNPropertyRecord& props, const std::string& nodeName,
                     platform::InputFile* content, std::uint64_t size) {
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
  WriteNodeRecord(stream, {.Path = place.Path,
                           .Kind = svnnode::kFile,
                           .Action = action,
                           .Props = &props,
                           .Content = content,
                           .ContentLength = size,
                           .KeptContent = content == nullptr});
}

}  // namespace

bool WriteFileNode(TDumpStream& stream, TCallbackData& data, const std::string& dirPath,
                   TSVNPropertyRecord& props, const std::string& fullFileName,
                   const std::string& nodeName) {
  {
    platform::InputFile content(fullFileName);
    const std::uint64_t size = content.Size();
    // What a continued dump keeps was counted by the run that wrote it.
    if (stream.Kept() == nullptr) data.Counts.ContentBytes += size;
    WriteFileNodeOf(stream, data, dirPath, props, nodeName, &content, size);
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

void WriteKeptFileNode(TDumpStream& stream, TCallbackData& data, const std::string& dirPath,
                       TSVNPropertyRecord& props, const std::string& nodeName, std::uint64_t size) {
  WriteFileNodeOf(stream, data, dirPath, props, nodeName, nullptr, size);
}
