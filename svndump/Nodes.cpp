#include "svndump/Nodes.h"

#include <algorithm>

#include "model/Mappings.h"
#include "model/Ordering.h"
#include "model/RunLog.h"
#include "platform/Files.h"
#include "svndump/Names.h"

namespace {

const std::string kTrunk = std::string(svnnode::kTrunk) + "/";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The trunk path of the root at `rootIndex`: "trunk/" itself, or with root folders the root's
// own folder below it, whose node is written when the dump does not hold it yet.
std::string RootPath(TDumpStream& stream, TCallbackData& data, std::size_t rootIndex) {
  if (rootIndex >= data.RootFolderNames.size()) return kTrunk;
  const std::string result = kTrunk + data.RootFolderNames[rootIndex] + "/";
  if (data.AddedPaths.IndexOf(result) >= 0) return result;
  WriteNodeRecord(stream, {.Path = std::string_view(result).substr(0, result.size() - 1),
                           .Kind = svnnode::kDir,
                           .Action = svnnode::kAdd});
  data.AddedPaths.Add(result);
  LogLineWith(data, 2, [&] { return "Add directory node for " + result; });
  return result;
}

// `depth` counts the folders walked so far; a walk longer than the list of folders has met a
// cycle of parent links, which is cut there as if the folder were a root.
std::string AddDirectoryNodesBelow(TDumpStream& stream, TCallbackData& data, std::uint32_t folderId,
                                   std::size_t depth) {
  if (folderId == 0) return kTrunk;
  if (const auto root = std::find(data.RootIDs.begin(), data.RootIDs.end(), folderId);
      root != data.RootIDs.end()) {
    return RootPath(stream, data, static_cast<std::size_t>(root - data.RootIDs.begin()));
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

  const std::string nodePath = parentPath + name;
  WriteNodeRecord(stream, {.Path = nodePath, .Kind = svnnode::kDir, .Action = svnnode::kAdd});
  data.AddedPaths.Add(result);
  if (name != folder->Name) {
    LogLine(data, 0, "Renamed folder " + Quoted(folder->Name) + " to " + Quoted(name));
  }
  LogLineWith(data, 2, [&] { return "Add directory node for " + result; });
  return result;
}

}  // namespace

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
    data.Counts.ContentBytes += size;

    const std::string name = SafePathSegment(nodeName);
    std::string nodePath = dirPath + name;
    const int index = data.AddedPaths.IndexOf(nodePath);
    std::string_view action;
    if (index >= 0) {
      action = svnnode::kChange;
      // Subversion's paths are case-sensitive: change the file that was added.
      nodePath = data.AddedPaths.At(index);
    } else {
      action = svnnode::kAdd;
      // The bare name, not the full one: on POSIX a dot in a folder of the path would
      // otherwise be taken for the extension.
      const std::string mimeType = MimeTypeForFile(*data.Mappings, nodeName);
      if (!mimeType.empty()) props.AddProperty("svn:mime-type", mimeType);
      data.AddedPaths.Add(nodePath);
      if (name != nodeName) {
        LogLine(data, 0, "Renamed file " + Quoted(nodeName) + " to " + Quoted(name));
      }
    }
    LogLineWith(data, 2, [&] {
      return std::string(action) + " node for " + nodePath + " (" + std::to_string(index) + ")";
    });
    WriteNodeRecord(stream, {.Path = nodePath,
                             .Kind = svnnode::kFile,
                             .Action = action,
                             .Props = &props,
                             .Content = &content,
                             .ContentLength = size});
  }
  std::string error;
  if (!platform::DeleteFileForced(fullFileName, error)) {
    LogLine(data, 2, "Failed to delete " + fullFileName);
    return false;
  }
  return true;
}
