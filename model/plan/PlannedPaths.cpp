#include "model/plan/PlannedPaths.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/base/RunLog.h"
#include "model/plan/Names.h"
#include "model/plan/TrunkPaths.h"
#include "platform/Text.h"

namespace {

// The last segment of a root's display text, the name its trunk folder is made from.
std::string LastSegment(std::string text) {
  while (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  const std::size_t slash = text.find_last_of("/\\");
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

void NameRootFolders(TTrunkParts data) {
  data.Trunk.RootFolderNames.clear();
  if (!data.Run.Settings.RootFolders) return;
  TTagNames names;
  for (std::size_t i = 0; i < data.Roots.RootIDs.size(); ++i) {
    const std::string text = i < data.Roots.RootTexts.size()
                                 ? data.Roots.RootTexts[i]
                                 : std::to_string(data.Roots.RootIDs[i]);
    data.Trunk.RootFolderNames.push_back(names.Take(LastSegment(text)));
  }
}

// Reserves each folder path that `dirPath` ("trunk/.../") passes through, below the trunk.
void ReserveFolders(TAddedPaths& paths, const std::string& dirPath) {
  for (std::size_t slash = dirPath.find('/', kTrunkFolder.size() + 1); slash != std::string::npos;
       slash = dirPath.find('/', slash + 1)) {
    paths.Reserve(dirPath.substr(0, slash + 1));
  }
}

// Reserves the planned path of every file with revisions and of every folder above it, so that
// no rename takes one; says where different files' own nodes meet.
void PlanFilePaths(TTrunkParts data) {
  std::unordered_set<std::uint32_t> revised;
  for (const auto& revision : data.Records.FileRevisions) revised.insert(revision->ParentID);
  struct Shared {
    std::string path;
    std::vector<std::uint32_t> ids;
  };
  std::vector<Shared> paths;
  std::unordered_map<std::string, std::size_t> byFoldedPath;
  std::unordered_map<std::uint32_t, std::string> folderPaths;  // by folder ID
  for (const auto& file : data.Records.Files) {
    if (revised.count(file->ID) == 0) continue;
    const auto [folder, isNew] = folderPaths.try_emplace(file->ParentID);
    if (isNew) {
      folder->second = PlannedFolderPath(data, file->ParentID);
      ReserveFolders(data.Trunk.AddedPaths, folder->second);
    }
    const std::string path = folder->second + SafeSegmentOf(data.Run, file->Name);
    data.Trunk.AddedPaths.Reserve(path);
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
    LogLine(data.Run, 0,
            "Files " + ids + " meet at \"" + shared.path +
                "\": their revisions follow one another there");
  }
}

}  // namespace

void PlanTrunkPaths(TTrunkParts data) {
  data.Trunk.AddedPaths.Clear();
  NameRootFolders(data);
  PlanFilePaths(data);
}
