#include "model/run/UpdatePolicy.h"

#include <algorithm>
#include <unordered_map>

#include "model/base/QuotedText.h"
#include "model/base/RunLog.h"
#include "model/plan/Plan.h"
#include "model/plan/TrunkPaths.h"
#include "model/records/Ordering.h"
#include "model/state/StateSettings.h"
#include "platform/Process.h"

namespace {

std::string Number(std::int64_t value) { return std::to_string(value); }

// The loaded file revisions looked up by ID, and those found marked: sorted, not hashed, for
// a history of many. An ID delivered twice (overlapping roots) finds the first delivered and
// marks every one.
class TRevisionsByID {
 public:
  explicit TRevisionsByID(const std::vector<std::unique_ptr<TTCFileRevisionRecord>>& revisions)
      : revisions_(revisions), found_(revisions.size(), 0) {
    sorted_.reserve(revisions.size());
    for (std::uint32_t i = 0; i < revisions.size(); ++i) sorted_.push_back({revisions[i]->ID, i});
    std::sort(sorted_.begin(), sorted_.end());
  }

  // Null when absent.
  const TTCFileRevisionRecord* FindAndMark(std::uint32_t id) {
    auto at = std::lower_bound(sorted_.begin(), sorted_.end(),
                               std::pair<std::uint32_t, std::uint32_t>{id, 0});
    if (at == sorted_.end() || at->first != id) return nullptr;
    const TTCFileRevisionRecord* first = revisions_[at->second].get();
    for (; at != sorted_.end() && at->first == id; ++at) found_[at->second] = 1;
    return first;
  }

  bool Marked(std::size_t position) const { return found_[position] != 0; }

 private:
  const std::vector<std::unique_ptr<TTCFileRevisionRecord>>& revisions_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sorted_;  // ID, position
  std::vector<char> found_;                                      // by position
};

// How the loaded record of a converted file revision differs from what the state holds; ""
// when it is as it was. `now` is null when the revision is gone. The texts are made only for
// a difference: the state of a long history holds many revisions.
std::string ConvertedRevisionDifference(const TStateFile& file, const TStateFileRevision& was,
                                        const TTCFileRevisionRecord* now) {
  const auto revisionText = [&] {
    return "the converted revision ID " + Number(was.ID) + " of file ID " + Number(file.ID) +
           (file.Paths.empty() ? "" : " (" + file.Paths.front() + ")");
  };
  if (now == nullptr || now->ParentID != file.ID) return revisionText() + " is gone";
  const auto changed = [&](const char* field, const std::string& from, const std::string& to) {
    return revisionText() + ": its " + field + " changed from " + QuotedText(from) + " to " +
           QuotedText(to);
  };
  if (now->Author != was.Author) return changed("author", was.Author, now->Author);
  if (now->Comments != was.Comments) return changed("comment", was.Comments, now->Comments);
  if (now->Timestamp != was.Timestamp) {
    return changed("time", was.Timestamp.Text(), now->Timestamp.Text());
  }
  if (now->OriginalSize != was.Size) {
    return changed("size", Number(was.Size), Number(now->OriginalSize));
  }
  if (now->CRC != was.CRC) return changed("CRC", Number(was.CRC), Number(now->CRC));
  return "";
}

// The extension a file's MIME type is looked up by; "" for a name without one.
std::string ExtensionOf(const std::string& fileName) {
  bool found = false;
  std::string extension = platform::FileExtension(fileName, &found);
  return found ? extension : std::string();
}

// The first of `used` that `now` gives otherwise, as "gives "x" as "y" where the conversion
// used "z""; "" for none.
template <typename Now>
std::string FirstRemapped(const std::map<std::string, std::string>& used, Now&& now) {
  for (const auto& [name, was] : used) {
    const std::string is = now(name);
    if (is != was) {
      return "gives " + QuotedText(name) + " as " + QuotedText(is) + " where the conversion used " +
             QuotedText(was);
    }
  }
  return "";
}

}  // namespace

std::string WrittenFolderPath(const TCallbackData& data, std::uint32_t folderId) {
  std::string path = PlannedFolderPath(data, folderId);
  // Each folder on the way may have been folded onto another spelling or renamed.
  std::string result;
  for (std::size_t start = 0, slash; (slash = path.find('/', start)) != std::string::npos;
       start = slash + 1) {
    result = data.AddedPaths.Resolve(result + path.substr(start, slash + 1 - start));
    const int index = data.AddedPaths.IndexOf(result);
    if (index >= 0) result = data.AddedPaths.At(index);
  }
  return result;
}

std::string SettingsDifference(const TConversionState& state, const TCallbackData& data) {
  return SettingsDifference(state, RunSettingsState(data, data));
}

std::string MappingDifference(const TConversionState& state, const TCallbackData& data) {
  const TMappings& mappings = *data.Mappings;
  if (std::string remapped = FirstRemapped(
          state.Authors, [&](const std::string& user) { return AuthorForUser(mappings, user); });
      !remapped.empty()) {
    return "the author map " + remapped +
           " (restore its old line in authormap.txt, or convert anew without --update)";
  }
  if (std::string remapped =
          FirstRemapped(state.MimeTypes,
                        [&](const std::string& extension) {
                          return mappings.MimeTypes.Find(extension).value_or(std::string());
                        });
      !remapped.empty()) {
    return "the MIME type map " + remapped +
           " (restore its old line in mimetypes.txt, or convert anew without --update)";
  }
  return "";
}

std::string PrepareUpdate(TCallbackData& data, const TConversionState& state) {
  TRevisionsByID loaded(data.FileRevisions);
  TPackedTime newest;
  bool any = false;
  for (const TStateFile& file : state.Files) {
    for (const TStateFileRevision& r : file.Revisions) {
      const std::string difference = ConvertedRevisionDifference(file, r, loaded.FindAndMark(r.ID));
      if (!difference.empty()) return difference;
      if (!any || r.Timestamp > newest) newest = r.Timestamp;
      any = true;
    }
  }
  if (std::string difference = MappingDifference(state, data); !difference.empty()) {
    return difference;
  }

  // The converted ones out, the order of the rest kept.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < data.FileRevisions.size(); ++i) {
    if (loaded.Marked(i)) continue;
    if (kept != i) data.FileRevisions[kept] = std::move(data.FileRevisions[i]);
    ++kept;
  }
  data.FileRevisions.resize(kept);
  for (const auto& revision : data.FileRevisions) {
    if (!any || revision->Timestamp >= newest) continue;
    const TTCFileRecord* file = FindFileByID(data.Files, revision->ParentID);
    LogLine(data, 0,
            "File " + (file != nullptr ? file->Name + " " : std::string()) + "(ID " +
                Number(revision->ParentID) + "): the new revision " + revision->Name + " (ID " +
                Number(revision->ID) + ") is dated " + revision->Timestamp.Text() +
                ", before the last converted check-in of " + newest.Text() +
                "; it goes into the next new revision with its own date");
  }
  // The loader's notes of revisions dated before their predecessors, held back until now: one
  // whose predecessor was converted is the late check-in just said, which comes after it.
  if (!data.HeldDateNotes.empty()) {
    std::vector<std::uint32_t> converted;
    for (const TStateFile& file : state.Files) {
      for (const TStateFileRevision& r : file.Revisions) converted.push_back(r.ID);
    }
    std::sort(converted.begin(), converted.end());
    for (const auto& [predecessor, line] : data.HeldDateNotes) {
      if (!std::binary_search(converted.begin(), converted.end(), predecessor)) {
        LogLine(data, 0, line);
      }
    }
    data.HeldDateNotes.clear();
  }

  std::unordered_map<std::uint32_t, TTCLabelRecord*> labels;
  for (const auto& label : data.Labels) labels.emplace(label->ID, label.get());
  for (const TStateLabel& was : state.Labels) {
    const auto found = labels.find(was.ID);
    if (found == labels.end()) {
      LogLine(data, 0,
              "The converted label " + was.Name + " is deleted; its tag " + was.WrittenName +
                  " stays as converted");
      continue;
    }
    TTCLabelRecord& now = *found->second;
    if (now.Timestamp != was.Timestamp || now.Name != was.Name) {
      LogLine(data, 0,
              "The converted label " + was.Name + " was moved or renamed since (now " + now.Name +
                  " at " + now.Timestamp.Text() + "); its tag " + was.WrittenName +
                  " stays as converted");
    }
    now.Written = true;
  }
  return "";
}

void RestoreTrunk(TCallbackData& data, const TConversionState& state) {
  for (const std::string& path : state.AddedPaths) data.AddedPaths.Add(path);
  for (const auto& [from, to] : state.Redirects) data.AddedPaths.Redirect(from, to);
}

void PlanFromState(TCallbackData& data, const TConversionState& state,
                   const TConversionPlan& plan) {
  data.Check.StartFrom(state.ClientCrc);

  if (data.Check.Auditing()) {
    std::unordered_map<std::uint32_t, const TTCLabelRecord*> labels;
    for (const auto& label : data.Labels) labels.emplace(label->ID, label.get());
    // The state's tag revisions and its labels were recorded together, in one order.
    std::size_t next = 0;
    for (const TStateRevision& r : state.Revisions) {
      if (!r.Tag || next >= state.Labels.size()) continue;
      const TStateLabel& was = state.Labels[next++];
      const auto found = labels.find(was.ID);
      // Which revision the tag copied the state does not hold: an old label's is not the one
      // before it.
      if (found != labels.end())
        data.Check.PlanEarlier(*found->second, {was.WrittenName, r.Number});
    }
  }

  // The newest converted check-in stands in the last converted revision (a late one is older).
  const TStateFile* lastFile = nullptr;
  const TStateFileRevision* last = nullptr;
  for (const TStateFile& file : state.Files) {
    for (const TStateFileRevision& r : file.Revisions) {
      if (last == nullptr || r.Timestamp > last->Timestamp) {
        last = &r;
        lastFile = &file;
      }
    }
  }
  const auto firstGroup = std::find_if(plan.Revisions().begin(), plan.Revisions().end(),
                                       [](const TPlannedRevision& r) { return !r.IsTag(); });
  if (last == nullptr || firstGroup == plan.Revisions().end()) return;
  const TTCFileRevisionRecord& first =
      *data.FileRevisions[static_cast<std::size_t>(firstGroup->First)];
  const std::int32_t maxGap = data.Settings.MaxGapSeconds;
  const bool labelBetween =
      std::any_of(data.Labels.begin(), data.Labels.end(), [&](const auto& label) {
        return label->Timestamp >= last->Timestamp && label->Timestamp < first.Timestamp;
      });
  // What would have joined it in a full run (Grouping.h): same author and comment, no label
  // between, within the max gap, and not a second revision of its file.
  if (first.Author != last->Author || first.Comments != last->Comments ||
      first.Timestamp < last->Timestamp || first.ParentID == lastFile->ID || labelBetween ||
      (maxGap > 0 && first.Timestamp.Seconds() - last->Timestamp.Seconds() > maxGap)) {
    return;
  }
  const TTCFileRecord* file = FindFileByID(data.Files, first.ParentID);
  LogLine(data, 1,
          "The first new check-in, " +
              (file != nullptr ? TCPathOfFile(data, data, *file) + " " : "") + "revision " +
              first.Name + " (ID " + Number(first.ID) + "), continues revision " +
              Number(StateGroupAt(state, last->Timestamp)) +
              " of the last conversion (same author and comment); it becomes revision " +
              Number(firstGroup->Number) +
              " of its own, since a revision already loaded cannot be joined");
}

bool RecordConversion(TConversionState& state, const TCallbackData& data,
                      const TConversionPlan& plan,
                      const std::map<std::int32_t, std::string>& writtenNames) {
  const TConversionState settings = RunSettingsState(data, data);
  bool changed = !SettingsDifference(state, settings).empty() || plan.Count() > 0;
  for (const TStateSetting& setting : StateSettings()) setting.Take(data, data, state);
  if (std::vector<std::string> bySize(data.LfsBySize.begin(), data.LfsBySize.end());
      bySize != state.LfsBySize) {
    state.LfsBySize = std::move(bySize);
    changed = true;
  }
  if (data.MetaParts != state.MetaParts) {
    state.MetaParts = data.MetaParts;
    changed = true;
  }
  if (const TClientCrc learned = data.Check.LearnedCrc();
      learned != TClientCrc::Unknown && learned != state.ClientCrc) {
    state.ClientCrc = learned;
    changed = true;
  }

  std::unordered_map<std::uint32_t, std::size_t> files;
  for (std::size_t i = 0; i < state.Files.size(); ++i) files.emplace(state.Files[i].ID, i);
  // The moves' own revision comes before the groups, and is one the stream continues from.
  if (const TPlannedMoveRevision& moves = plan.MoveRevision(); moves.Number != 0) {
    state.LastNumber = state.LastGroup = moves.Number;
    state.Revisions.push_back({moves.Number, false, moves.Time});
  }
  for (const TPlannedRevision& planned : plan.Revisions()) {
    state.LastNumber = planned.Number;
    if (planned.IsTag()) {
      const TTCLabelRecord& label = *planned.Label;
      state.Revisions.push_back({planned.Number, true, label.Timestamp});
      const auto written = writtenNames.find(planned.Number);
      state.Labels.push_back({label.ID, label.Timestamp, label.Name, planned.TagName,
                              written == writtenNames.end() ? planned.TagName : written->second});
      continue;
    }
    state.LastGroup = planned.Number;
    state.Revisions.push_back(
        {planned.Number, false,
         data.FileRevisions[static_cast<std::size_t>(planned.First)]->Timestamp});
    for (int position = planned.First; position <= planned.Last; ++position) {
      const TTCFileRevisionRecord& r = *data.FileRevisions[static_cast<std::size_t>(position)];
      const auto [at, isNew] = files.emplace(r.ParentID, state.Files.size());
      if (isNew) state.Files.push_back({r.ParentID, {}, {}});
      std::vector<TStateFileRevision>& revisions = state.Files[at->second].Revisions;
      // Overlapping roots deliver a file's revisions twice; the conversion takes them once.
      if (std::any_of(revisions.begin(), revisions.end(),
                      [&](const TStateFileRevision& known) { return known.ID == r.ID; })) {
        continue;
      }
      revisions.push_back({r.ID, r.Timestamp, r.OriginalSize, r.CRC, r.Author, r.Comments});
      // The first use of each decides: an update refuses a mapping changed since.
      if (!state.Authors.contains(r.Author)) {
        state.Authors.emplace(r.Author, AuthorForUser(*data.Mappings, r.Author));
      }
      if (const TTCFileRecord* record = FindFileByID(data.Files, r.ParentID)) {
        if (std::string extension = ExtensionOf(record->Name);
            !extension.empty() && !state.MimeTypes.contains(extension)) {
          state.MimeTypes.emplace(std::move(extension),
                                  MimeTypeForFile(*data.Mappings, record->Name));
        }
      }
    }
  }
  for (TStateFile& file : state.Files) {
    const TTCFileRecord* record = FindFileByID(data.Files, file.ID);
    if (record == nullptr) continue;
    const TFileNodePlace place =
        FindFileNodePlace(data, WrittenFolderPath(data, record->ParentID), record->Name);
    const std::string& path = place.Path;
    // A check-out that left no file of the file's name wrote it nowhere. The last path is where
    // the file stands now, which the next update finds moves against; one it stood at before
    // and came back to moves to the end.
    if (!place.Added && (file.Paths.empty() || file.Paths.back() != path)) {
      std::erase(file.Paths, path);
      file.Paths.push_back(path);
      changed = true;
    }
  }
  bool sameTrunk = state.AddedPaths.size() == static_cast<std::size_t>(data.AddedPaths.Count());
  for (std::size_t i = 0; sameTrunk && i < state.AddedPaths.size(); ++i) {
    sameTrunk = state.AddedPaths[i] == data.AddedPaths.At(static_cast<int>(i));
  }
  std::vector<std::pair<std::string, std::string>> redirects = data.AddedPaths.Redirects();
  if (!sameTrunk || redirects != state.Redirects) {
    state.AddedPaths.clear();
    for (int i = 0; i < data.AddedPaths.Count(); ++i) {
      state.AddedPaths.push_back(data.AddedPaths.At(i));
    }
    state.Redirects = std::move(redirects);
    changed = true;
  }
  return changed;
}
