#include "model/plan/TrunkPaths.h"

#include <algorithm>
#include <unordered_set>

#include "model/base/RunLog.h"
#include "model/plan/Names.h"
#include "model/records/Ordering.h"
#include "platform/Text.h"

namespace {

const std::string kTrunk = std::string(kTrunkFolder) + "/";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A path that ends in "/" without it.
std::string NodePathOf(const std::string& dirPath) { return dirPath.substr(0, dirPath.size() - 1); }

// The path of the root at `rootIndex`: "trunk/" itself, or with root folders the root's own
// folder below it.
std::string RootPath(TTrunkView data, std::size_t rootIndex) {
  if (rootIndex >= data.Trunk.RootFolderNames.size()) return kTrunk;
  return kTrunk + data.Trunk.RootFolderNames[rootIndex] + "/";
}

// The path of the folder `name` in the folder at `parentPath` by the rule alone.
std::string PathBelow(const TRunContext& data, const std::string& parentPath,
                      const std::string& name) {
  return parentPath + SafeSegmentOf(data, name) + "/";
}

// The trunk folder that a move sends a folder's files to; null when no move applies to it.
const std::string* MovedFolderOf(TTrunkView data, std::uint32_t folderId) {
  if (data.Trunk.MovedFolders.empty()) return nullptr;
  const auto found = data.Trunk.MovedFolders.find(folderId);
  return found == data.Trunk.MovedFolders.end() ? nullptr : &found->second;
}

template <typename Visit>
void ForEachSegment(const std::string& path, Visit&& visit) {
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    visit(path.substr(start, slash - start));
    start = slash + 1;
  }
}

// The root's path as AddFolderPath gives it, its folder added when the trunk lacks it.
std::string AddRootPath(TTrunkParts data, std::size_t rootIndex, const TFolderAdded& added) {
  const std::string result = RootPath(data, rootIndex);
  if (result == kTrunk || data.Trunk.AddedPaths.IndexOf(result) >= 0) return result;
  added(NodePathOf(result));
  data.Trunk.AddedPaths.Add(result);
  LogLineWith(data.Run, 2, [&] { return "Add directory node for " + result; });
  return result;
}

enum class TNodeKind { File, Folder };

// `name` with "-2", "-3", ... (before a file's extension, so that its MIME type stays) made
// unique in `parentPath` among the files and folders added or planned.
std::string UniqueName(const TAddedPaths& paths, const std::string& parentPath,
                       const std::string& name, TNodeKind kind) {
  const std::size_t dot = kind == TNodeKind::File ? name.rfind('.') : std::string::npos;
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : "";
  for (int suffix = 2;; ++suffix) {
    const std::string candidate = stem + "-" + std::to_string(suffix) + extension;
    const std::string path = parentPath + candidate;
    if (!paths.IsTaken(path) && !paths.IsTaken(path + "/")) return candidate;
  }
}

// One folder below `parentPath`, added when the trunk does not hold it; its path.
std::string AddFolder(TTrunkParts data, const std::string& parentPath,
                      const std::string& folderName, const TFolderAdded& added) {
  std::string result = data.Trunk.AddedPaths.Resolve(PathBelow(data.Run, parentPath, folderName));
  const int index = data.Trunk.AddedPaths.IndexOf(result);
  // A folder that differs only in letter case from one already added is that folder: keep
  // the first spelling, so that the paths below it exist in the repository.
  if (index >= 0) return data.Trunk.AddedPaths.At(index);

  std::string nodePath = NodePathOf(result);
  if (data.Trunk.AddedPaths.IndexOf(nodePath) >= 0) {
    // A file holds the path: Subversion would refuse the folder.
    const std::string name = SafeSegmentOf(data.Run, folderName);
    const std::string renamed =
        parentPath + UniqueName(data.Trunk.AddedPaths, parentPath, name, TNodeKind::Folder);
    data.Trunk.AddedPaths.Redirect(result, renamed + "/");
    LogLine(data.Run, 0, "Renamed folder " + Quoted(nodePath) + " to " + Quoted(renamed));
    nodePath = renamed;
    result = renamed + "/";
  }
  added(nodePath);
  data.Trunk.AddedPaths.Add(result);
  if (const std::string name = SafeSegmentOf(data.Run, folderName); name != folderName) {
    LogLine(data.Run, 0, "Renamed folder " + Quoted(folderName) + " to " + Quoted(name));
  }
  LogLineWith(data.Run, 2, [&] { return "Add directory node for " + result; });
  return result;
}

}  // namespace

std::string SafeSegmentOf(const TRunContext& data, const std::string& name) {
  return SafePathSegment(name, data.Settings.Format == TOutputFormat::GitFastImport
                                   ? TNameRule::Git
                                   : TNameRule::Subversion);
}

std::string_view TrunkRelative(std::string_view nodePath) {
  if (nodePath.starts_with(kTrunk)) nodePath.remove_prefix(kTrunk.size());
  return nodePath;
}

TFolderChain FolderChainOf(TTrunkView data, std::uint32_t folderId) {
  TFolderChain chain;
  // A walk longer than the list of folders has met a cycle of parent links, which is cut there
  // as if the folder were a root.
  for (std::size_t depth = 0; folderId != 0; ++depth) {
    if (const auto root = std::find(data.Roots.RootIDs.begin(), data.Roots.RootIDs.end(), folderId);
        root != data.Roots.RootIDs.end()) {
      chain.Root = static_cast<std::size_t>(root - data.Roots.RootIDs.begin());
      break;
    }
    const TTCFolderRecord* folder = FindFolderByID(data.Records.Folders, folderId);
    if (folder == nullptr) {
      chain.Cut = "Failed to lookup folder ID " + std::to_string(folderId);
      break;
    }
    if (depth > data.Records.Folders.size()) {
      chain.Cut = "Folder ID " + std::to_string(folderId) + " is its own ancestor";
      break;
    }
    chain.Folders.push_back(folder);
    folderId = folder->ParentID;
  }
  std::reverse(chain.Folders.begin(), chain.Folders.end());
  return chain;
}

std::string PlannedFolderPath(TTrunkView data, std::uint32_t folderId) {
  if (const std::string* moved = MovedFolderOf(data, folderId)) {
    std::string path = kTrunk;
    ForEachSegment(*moved,
                   [&](const std::string& name) { path = PathBelow(data.Run, path, name); });
    return path;
  }
  const TFolderChain chain = FolderChainOf(data, folderId);
  std::string path = chain.Root ? RootPath(data, *chain.Root) : kTrunk;
  for (const TTCFolderRecord* folder : chain.Folders)
    path = PathBelow(data.Run, path, folder->Name);
  return path;
}

std::string AddFolderPath(TTrunkParts data, std::uint32_t folderId, const TFolderAdded& added) {
  if (const std::string* moved = MovedFolderOf(data, folderId)) {
    // A moved folder's path is the move's, whatever its root or its parents; the folders on
    // the way are made as any others, meeting what is there already by the same rules.
    std::string path = kTrunk;
    ForEachSegment(*moved,
                   [&](const std::string& name) { path = AddFolder(data, path, name, added); });
    return path;
  }
  const TFolderChain chain = FolderChainOf(data, folderId);
  if (!chain.Cut.empty()) LogLine(data.Run, 0, chain.Cut);
  std::string path = chain.Root ? AddRootPath(data, *chain.Root, added) : kTrunk;
  for (const TTCFolderRecord* folder : chain.Folders) {
    path = AddFolder(data, path, folder->Name, added);
  }
  return path;
}

TFileNodePlace FindFileNodePlace(TTrunkView data, const std::string& dirPath,
                                 const std::string& nodeName) {
  const std::string name = SafeSegmentOf(data.Run, nodeName);
  TFileNodePlace place;
  place.Path = data.Trunk.AddedPaths.Resolve(dirPath + name);
  place.Index = data.Trunk.AddedPaths.IndexOf(place.Path);
  if (place.Index >= 0) {
    // Subversion's paths are case-sensitive: change the file that was added.
    place.Path = data.Trunk.AddedPaths.At(place.Index);
    return place;
  }
  place.Added = true;
  if (data.Trunk.AddedPaths.IndexOf(place.Path + "/") >= 0) {
    // A folder holds the path: Subversion would refuse the file.
    place.Renamed = place.Path;
    place.Path = dirPath + UniqueName(data.Trunk.AddedPaths, dirPath, name, TNodeKind::File);
  }
  return place;
}

TFileNodePlace PlaceFileNode(TTrunkParts data, const std::string& dirPath,
                             const std::string& nodeName) {
  const TFileNodePlace place = FindFileNodePlace(data, dirPath, nodeName);
  if (!place.Added) return place;
  if (!place.Renamed.empty()) {
    data.Trunk.AddedPaths.Redirect(place.Renamed, place.Path);
    LogLine(data.Run, 0, "Renamed file " + Quoted(place.Renamed) + " to " + Quoted(place.Path));
  }
  data.Trunk.AddedPaths.Add(place.Path);
  const std::string name = SafeSegmentOf(data.Run, nodeName);
  if (name != nodeName) {
    LogLine(data.Run, 0, "Renamed file " + Quoted(nodeName) + " to " + Quoted(name));
  }
  return place;
}

int CountFoldersWithoutFiles(const TTrunkState& trunk) {
  // Every folder on the way to a file holds one.
  std::unordered_set<std::string> holding;
  for (int i = 0; i < trunk.AddedPaths.Count(); ++i) {
    const std::string& path = trunk.AddedPaths.At(i);
    if (path.ends_with('/')) continue;
    const std::string folded = platform::UpperCase(path);
    for (std::size_t slash = folded.find('/'); slash != std::string::npos;
         slash = folded.find('/', slash + 1)) {
      holding.insert(folded.substr(0, slash + 1));
    }
  }
  int count = 0;
  std::unordered_set<std::string> seen;
  for (int i = 0; i < trunk.AddedPaths.Count(); ++i) {
    const std::string& path = trunk.AddedPaths.At(i);
    if (!path.ends_with('/')) continue;
    const std::string folded = platform::UpperCase(path);
    if (holding.count(folded) == 0 && seen.insert(folded).second) ++count;
  }
  return count;
}
