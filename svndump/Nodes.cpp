#include "svndump/Nodes.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/Mappings.h"
#include "model/Ordering.h"
#include "model/RunLog.h"
#include "platform/Files.h"
#include "platform/Text.h"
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

// A path that ends in "/" without it.
std::string NodePathOf(const std::string& dirPath) { return dirPath.substr(0, dirPath.size() - 1); }

// `name` with "-2", "-3", ... (before a file's extension, so that its MIME type stays) made
// unique in `parentPath` among the files and folders added so far.
std::string UniqueName(const TAddedPaths& added, const std::string& parentPath,
                       const std::string& name, bool isFile) {
  const std::size_t dot = isFile ? name.rfind('.') : std::string::npos;
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : "";
  for (int suffix = 2;; ++suffix) {
    const std::string candidate = stem + "-" + std::to_string(suffix) + extension;
    const std::string path = parentPath + candidate;
    if (added.IndexOf(path) < 0 && added.IndexOf(path + "/") < 0) return candidate;
  }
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
  std::string result = data.AddedPaths.Resolve(parentPath + name + "/");
  const int index = data.AddedPaths.IndexOf(result);
  // A folder that differs only in letter case from one already added is that folder: keep
  // the first spelling, so that the paths below it exist in the repository.
  if (index >= 0) return data.AddedPaths.At(index);

  std::string nodePath = NodePathOf(result);
  if (data.AddedPaths.IndexOf(nodePath) >= 0) {
    // A file holds the path: Subversion would refuse the folder.
    const std::string renamed = parentPath + UniqueName(data.AddedPaths, parentPath, name, false);
    data.AddedPaths.Redirect(result, renamed + "/");
    LogLine(data, 0, "Renamed folder " + Quoted(nodePath) + " to " + Quoted(renamed));
    nodePath = renamed;
    result = renamed + "/";
  }
  WriteNodeRecord(stream, {.Path = nodePath, .Kind = svnnode::kDir, .Action = svnnode::kAdd});
  data.AddedPaths.Add(result);
  if (name != folder->Name) {
    LogLine(data, 0, "Renamed folder " + Quoted(folder->Name) + " to " + Quoted(name));
  }
  LogLineWith(data, 2, [&] { return "Add directory node for " + result; });
  return result;
}

// The directory path a folder's files get, as AddDirectoryNodes would give it before any
// rename made while writing; writes nothing.
std::string PlannedDirectoryPath(const TCallbackData& data, std::uint32_t folderId) {
  std::vector<std::string> names;
  while (folderId != 0 && names.size() <= data.Folders.size() &&
         std::find(data.RootIDs.begin(), data.RootIDs.end(), folderId) == data.RootIDs.end()) {
    const TTCFolderRecord* folder = FindFolderByID(data.Folders, folderId);
    if (folder == nullptr) break;
    names.push_back(SafePathSegment(folder->Name));
    folderId = folder->ParentID;
  }
  std::string path = kTrunk;
  for (auto name = names.rbegin(); name != names.rend(); ++name) path += *name + "/";
  return path;
}

}  // namespace

void LogFilesSharingOnePath(TCallbackData& data) {
  std::unordered_set<std::uint32_t> revised;
  for (const auto& revision : data.FileRevisions) revised.insert(revision->ParentID);
  struct Shared {
    std::string path;
    std::vector<std::uint32_t> ids;
  };
  std::vector<Shared> paths;
  std::unordered_map<std::string, std::size_t> byFoldedPath;
  for (const auto& file : data.Files) {
    if (revised.count(file->ID) == 0) continue;
    const std::string path =
        PlannedDirectoryPath(data, file->ParentID) + SafePathSegment(file->Name);
    const auto [at, added] = byFoldedPath.emplace(platform::UpperCase(path), paths.size());
    if (added) paths.push_back({path, {}});
    std::vector<std::uint32_t>& ids = paths[at->second].ids;
    // Overlapping roots hold one file twice: that is no meeting.
    if (std::find(ids.begin(), ids.end(), file->ID) == ids.end()) ids.push_back(file->ID);
  }
  for (const Shared& shared : paths) {
    if (shared.ids.size() < 2) continue;
    std::string ids;
    for (std::uint32_t id : shared.ids) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    LogLine(data, 0,
            "Files " + ids + " meet at " + Quoted(NodePathOf(shared.path + "/")) +
                ": their revisions follow one another there");
  }
}

std::string AddDirectoryNodes(TDumpStream& stream, TCallbackData& data, std::uint32_t folderId) {
  return AddDirectoryNodesBelow(stream, data, folderId, 0);
}

TFileNodePlace PlaceFileNode(const TCallbackData& data, const std::string& dirPath,
                             const std::string& nodeName) {
  const std::string name = SafePathSegment(nodeName);
  TFileNodePlace place;
  place.Path = data.AddedPaths.Resolve(dirPath + name);
  const int index = data.AddedPaths.IndexOf(place.Path);
  if (index >= 0) {
    // Subversion's paths are case-sensitive: change the file that was added.
    place.Path = data.AddedPaths.At(index);
    place.Changes = true;
    place.Index = index;
  } else if (data.AddedPaths.IndexOf(place.Path + "/") >= 0) {
    // A folder holds the path: Subversion would refuse the file.
    place.Renamed = place.Path;
    place.Path = dirPath + UniqueName(data.AddedPaths, dirPath, name, true);
  }
  return place;
}

namespace {

// The node of a file named `nodeName` in `dirPath` with `size` bytes of content from
// `content`, or, without one, passed over in the kept part of a continued dump.
void WriteFileNodeOf(TDumpStream& stream, TCallbackData& data, const std::string& dirPath,
                     TSVNPropertyRecord& props, const std::string& nodeName,
                     platform::InputFile* content, std::uint64_t size) {
  props.Clear();
  const std::string name = SafePathSegment(nodeName);
  const TFileNodePlace place = PlaceFileNode(data, dirPath, nodeName);
  if (!place.Changes) {
    if (!place.Renamed.empty()) {
      data.AddedPaths.Redirect(place.Renamed, place.Path);
      LogLine(data, 0, "Renamed file " + Quoted(place.Renamed) + " to " + Quoted(place.Path));
    }
    // The bare name, not the full one: on POSIX a dot in a folder of the path would
    // otherwise be taken for the extension.
    const std::string mimeType = MimeTypeForFile(*data.Mappings, nodeName);
    if (!mimeType.empty()) props.AddProperty("svn:mime-type", mimeType);
    data.AddedPaths.Add(place.Path);
    if (name != nodeName) {
      LogLine(data, 0, "Renamed file " + Quoted(nodeName) + " to " + Quoted(name));
    }
  }
  LogLineWith(data, 2, [&] {
    return std::string(place.Changes ? svnnode::kChange : svnnode::kAdd) + " node for " +
           place.Path + " (" + std::to_string(place.Index) + ")";
  });
  WriteNodeRecord(stream, {.Path = place.Path,
                           .Kind = svnnode::kFile,
                           .Action = place.Changes ? svnnode::kChange : svnnode::kAdd,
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
    LogLine(data, 2, "Failed to delete " + fullFileName);
    return false;
  }
  return true;
}

void WriteKeptFileNode(TDumpStream& stream, TCallbackData& data, const std::string& dirPath,
                       TSVNPropertyRecord& props, const std::string& nodeName, std::uint64_t size) {
  WriteFileNodeOf(stream, data, dirPath, props, nodeName, nullptr, size);
}
