#include "svndump/Nodes.h"

#include <algorithm>

#include "app/MappingFiles.h"
#include "app/RunLog.h"
#include "model/Ordering.h"
#include "platform/Files.h"
#include "svndump/Names.h"

namespace {

const std::string kTrunk = "trunk/";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// `depth` counts the folders walked so far; a walk longer than the list of folders has met a
// cycle of parent links, which is cut there as if the folder were a root.
std::string AddDirectoryNodesBelow(TDumpStream& stream, TCallbackData& data, std::uint32_t folderId,
                                   std::size_t depth) {
  if (folderId == 0) return kTrunk;
  if (std::find(data.RootIDs.begin(), data.RootIDs.end(), folderId) != data.RootIDs.end()) {
    return kTrunk;
  }
  const TTCFolderRecord* folder = FindFolderByID(data.Folders, folderId);
  if (folder == nullptr) {
    LogLine(data, 0, "Failed to lookup folder ID " + std::to_string(folderId));
    return kTrunk;
  }
  if (depth > data.Folders.size()) {
    LogLine(data, 0, "Folder ID " + std::to_string(folderId) + " is its own ancestor");
    return kTrunk;
  }
  const std::string parentPath = AddDirectoryNodesBelow(stream, data, folder->ParentID, depth + 1);
  const std::string name = SafePathSegment(folder->Name);
  const std::string result = parentPath + name + "/";
  const int index = data.AddedPaths.IndexOf(result);
  // A folder that differs only in letter case from one already added is that folder: keep
  // the first spelling, so that the paths below it exist in the repository.
  if (index >= 0) return data.AddedPaths.At(index);

  WriteNodeRecord(stream, parentPath + name, "dir", "add", nullptr, 0, nullptr);
  data.AddedPaths.Add(result);
  if (name != folder->Name) {
    LogLine(data, 0, "Renamed folder " + Quoted(folder->Name) + " to " + Quoted(name));
  }
  if (data.Verbosity >= 2) LogLine(data, 2, "Add directory node for " + result);
  return result;
}

}  // namespace

void WriteNodeRecord(TDumpStream& stream, const std::string& path, const std::string& kind,
                     const std::string& action, platform::InputFile* content,
                     std::uint64_t contentLength, const TSVNPropertyRecord* props) {
  std::string block;
  if (props != nullptr) props->GetPropsText(block);
  // A record without properties serialises to the 10 bytes of "PROPS-END\n" alone; such a
  // node carries no property section at all.
  if (block.size() <= 10) block.clear();

  std::string head;
  head.reserve(128 + path.size() + block.size());
  head += "Node-path: ";
  head += path;
  head += "\nNode-kind: ";
  head += kind;
  head += "\nNode-action: ";
  head += action;
  head += '\n';
  if (!block.empty()) {
    head += "Prop-content-length: ";
    head += std::to_string(block.size());
    head += '\n';
  }
  if (contentLength > 0) {
    head += "Text-content-length: ";
    head += std::to_string(contentLength);
    head += '\n';
  }
  head += "Content-length: ";
  head += std::to_string(contentLength + block.size());
  head += "\n\n";
  head += block;
  WriteDumpString(stream, head);
  if (content != nullptr) stream.WriteFrom(*content, contentLength);
  WriteDumpString(stream, "\n");
}

std::string AddDirectoryNodes(TDumpStream& stream, TCallbackData& data, std::uint32_t folderId) {
  return AddDirectoryNodesBelow(stream, data, folderId, 0);
}

bool WriteFileNode(TDumpStream& stream, TCallbackData& data, const std::string& dirPath,
                   TSVNPropertyRecord& props, const std::string& fullFileName,
                   const std::string& nodeName) {
  props.Clear();
  {
    platform::InputFile content(fullFileName);
    const std::uint64_t size = content.Size();

    const std::string name = SafePathSegment(nodeName);
    std::string nodePath = dirPath + name;
    const int index = data.AddedPaths.IndexOf(nodePath);
    std::string action;
    if (index >= 0) {
      action = "change";
      // Subversion's paths are case-sensitive: change the file that was added.
      nodePath = data.AddedPaths.At(index);
    } else {
      action = "add";
      // The bare name, not the full one: on POSIX a dot in a folder of the path would
      // otherwise be taken for the extension.
      const std::string mimeType = MimeTypeForFile(nodeName);
      if (!mimeType.empty()) props.AddProperty("svn:mime-type", mimeType);
      data.AddedPaths.Add(nodePath);
      if (name != nodeName) {
        LogLine(data, 0, "Renamed file " + Quoted(nodeName) + " to " + Quoted(name));
      }
    }
    if (data.Verbosity >= 2) {
      LogLine(data, 2, action + " node for " + nodePath + " (" + std::to_string(index) + ")");
    }
    WriteNodeRecord(stream, nodePath, "file", action, &content, size, &props);
  }
  std::string error;
  if (!platform::DeleteFileForced(fullFileName, error)) {
    LogLine(data, 2, "Failed to delete " + fullFileName);
    return false;
  }
  return true;
}
