/*
 * Takes what the rules exclude out of the loaded records and notes which folders they move.
 * ApplyRules clears the results of an earlier run, moves excluded revisions and labels to their
 * left-out lists, and only then derives the moved folders from the revisions that stay. The
 * filtering and the moves share one cache of decisions, which asks TCPathOfFolder for the path to
 * match a folder by.
 */
#include "model/records/RuleSelection.h"

#include <algorithm>
#include <unordered_map>

#include "model/base/RunLog.h"
#include "model/records/Ordering.h"
#include "model/rules/Rules.h"

namespace {

// The rules' decisions for each file, found once per folder and once per file: overlapping
// roots deliver a file more than once, and a file has many revisions.
class TFileDecisions {
 public:
  TFileDecisions(const TLoading& data, const TRules& rules) : data_(data), rules_(rules) {}

  // The reference stays good while later calls add entries, since an unordered_map does not move
  // its elements. A file id without a record gets the default decision, included and not moved,
  // and that is remembered too.
  const TRules::TFileDecision& Of(std::uint32_t fileId) {
    if (const auto found = files_.find(fileId); found != files_.end()) return found->second;
    TRules::TFileDecision decision;
    if (const TTCFileRecord* file = FindFileByID(data_.Records.Files, fileId)) {
      auto [folder, isNew] = folders_.try_emplace(file->ParentID);
      if (isNew)
        folder->second =
            rules_.MatchFolder(TCPathOfFolder(data_.Records, data_.Roots, file->ParentID));
      decision = rules_.ForFile(folder->second, file->Name);
    }
    return files_.emplace(fileId, std::move(decision)).first->second;
  }

 private:
  const TLoading& data_;
  const TRules& rules_;
  std::unordered_map<std::uint32_t, TRules::TFolderMatch> folders_;
  std::unordered_map<std::uint32_t, TRules::TFileDecision> files_;
};

// Moves out of `list`, in order, what `ruleLine` gives a line for (0: it stays).
template <typename Record, typename RuleLine>
void LeaveOut(std::vector<std::unique_ptr<Record>>& list, std::vector<TLeftOut<Record>>& leftOut,
              RuleLine&& ruleLine) {
  // Closes the gaps in place: with a, b, c and a rule for b, `kept` passes a, takes c into the
  // second slot, and the tail is erased. Until something is left out an item is moved onto itself,
  // which leaves a unique_ptr unchanged.
  auto kept = list.begin();
  for (auto& item : list) {
    if (const int line = ruleLine(*item); line != 0) {
      leftOut.push_back({std::move(item), line});
    } else {
      *kept++ = std::move(item);
    }
  }
  list.erase(kept, list.end());
}

}  // namespace

std::string TCPathOfFolder(const TLoadedRecords& records, const TRootList& roots,
                           std::uint32_t folderId) {
  if (const TTCFolderRecord* folder = FindFolderByID(records.Folders, folderId))
    return folder->TCPath;
  for (const auto& folder : records.Folders) {
    if (folder->ParentID != folderId) continue;
    const std::string& path = folder->TCPath;
    // The search starts before a closing "/", so "$/Shop/src/" gives the slash at 6 and the parent
    // "$/Shop". A path that yields no parent leaves the search to the next folder.
    const std::size_t slash = path.find_last_of('/', path.size() - (path.ends_with('/') ? 2 : 1));
    // A folder right below the top ("$/Shop") has the top ("$/") for its parent.
    if (slash != std::string::npos && slash > 0) return path.substr(0, slash == 1 ? 2 : slash);
  }
  for (std::size_t i = 0; i < roots.RootIDs.size() && i < roots.RootTexts.size(); ++i) {
    if (roots.RootIDs[i] == folderId) return roots.RootTexts[i];
  }
  return {};
}

void ApplyRules(TLoading data) {
  data.Records.LeftOutRevisions.clear();
  data.Records.LeftOutLabels.clear();
  data.MovedFolders.clear();
  if (data.Run.Rules == nullptr || data.Run.Rules->Empty()) return;
  const TRules& rules = *data.Run.Rules;

  TFileDecisions decisions(data, rules);
  LeaveOut(data.Records.FileRevisions, data.Records.LeftOutRevisions,
           [&](const TTCFileRevisionRecord& revision) {
             const TRules::TFileDecision& decision = decisions.Of(revision.ParentID);
             // 0 can stand for "keep" because lines count from 1 and Included is false only where
             // a rule decided.
             return decision.Included ? 0 : decision.RuleLine;
           });
  LeaveOut(data.Records.Labels, data.Records.LeftOutLabels, [&](const TTCLabelRecord& label) {
    int line = 0;
    return rules.LabelIncluded(label.Name, &line) ? 0 : line;
  });
  // Only the folders of files that are converted: a move of files left out moves nothing.
  for (const auto& revision : data.Records.FileRevisions) {
    const TRules::TFileDecision& decision = decisions.Of(revision->ParentID);
    if (!decision.MovedTo) continue;
    if (const TTCFileRecord* file = FindFileByID(data.Records.Files, revision->ParentID)) {
      // The target depends on the folder alone, so later files of the same folder would bring the
      // same one.
      data.MovedFolders.try_emplace(file->ParentID, *decision.MovedTo);
    }
  }

  LogLineWith(data.Run, 1, [&] {
    std::vector<std::uint32_t> files;
    for (const auto& left : data.Records.LeftOutRevisions) files.push_back(left.Item->ParentID);
    // unique drops only equal neighbours, hence the sort: parents 7, 3, 7 make three revisions of
    // two files.
    std::sort(files.begin(), files.end());
    const auto fileCount = std::unique(files.begin(), files.end()) - files.begin();
    return "The rules leave out " + std::to_string(data.Records.LeftOutRevisions.size()) +
           " file revisions of " + std::to_string(fileCount) + " files and " +
           std::to_string(data.Records.LeftOutLabels.size()) + " labels; " +
           std::to_string(data.MovedFolders.size()) + " folders are moved";
  });
}
