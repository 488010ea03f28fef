/*
 * Plans the loaded records and tells the plan through the log, calling neither a writer nor a
 * check-out. One pass over the planned revisions and tags sums them up, logs the level 2 lines and
 * enters file revisions in data.Check as planned. Files join the trunk's paths during that pass,
 * so a later file's place can depend on those placed before it, and the walk has to keep the
 * plan's order. The totals reach data.Counts and the closing line only when the pass ends without
 * an abort.
 */
#include "model/run/DryRun.h"

#include <map>
#include <string>
#include <unordered_map>

#include "model/base/Mappings.h"
#include "model/base/RunLog.h"
#include "model/forms/RevisionText.h"
#include "model/plan/Plan.h"
#include "model/plan/TrunkPaths.h"
#include "model/records/ClientTimes.h"
#include "model/records/Ordering.h"
#include "model/run/ConversionState.h"
#include "model/run/Planning.h"

namespace {

std::string FirstLine(const std::string& comments) {
  const std::string text = NormalizeLogText(comments);
  // Without a line break find gives npos, and substr then takes the whole text.
  return text.substr(0, text.find('\n'));
}

// "rule 3: 4, rule 7: 1": how many each rule's line left out, by line.
template <typename LeftOut>
std::string ByRule(const std::vector<LeftOut>& leftOut) {
  std::map<int, std::size_t> counts;
  for (const auto& left : leftOut) ++counts[left.RuleLine];
  std::string text;
  for (const auto& [line, count] : counts) {
    text += (text.empty() ? "" : ", ") + ("rule " + std::to_string(line)) + ": " +
            std::to_string(count);
  }
  return text;
}

// A count of 0 gets no brackets, as in "0 labels", since `byRule` is empty then.
std::string LeftOutText(std::size_t count, const std::string& byRule, const char* what) {
  std::string text = std::to_string(count) + " " + what;
  if (count != 0) text += " (" + byRule + ")";
  return text;
}

}  // namespace

void DryRunConversion(TCallbackData& data, const TConversionState* continued) {
  // Reset before planning, so that an aborted dry run leaves fresh counts and not those of an
  // earlier run.
  data.Counts = TRunCounts();
  const TConversionPlan plan = PlanConversion(data, continued);
  if (continued != nullptr && plan.Count() == 0) LogLine(data, 1, kNothingNewText);

  std::int32_t revisions = 0;
  std::int32_t tags = 0;
  std::int64_t fileRevisions = 0;
  std::uint64_t bytes = 0;
  // AddFolderPath reports new folders to a callback; a dry run has no output to put them in, so
  // this one does nothing.
  const TFolderAdded noNode = [](const std::string&) {};
  std::unordered_map<std::uint32_t, std::string> placed;  // by file ID
  for (const TPlannedRevision& planned : plan.Revisions()) {
    if (planned.IsTag()) {
      ++tags;
      LogLineWith(data, 2, [&] {
        return "Tag " + std::to_string(planned.Number) + " \"" + planned.TagName +
               "\" copies revision " + std::to_string(planned.CopyFrom);
      });
      continue;
    }
    ++revisions;
    const TTCFileRevisionRecord& head =
        *data.FileRevisions[static_cast<std::size_t>(planned.First)];
    // First and Last are both included: positions 4 to 6 are 3 file revisions.
    const int count = planned.Last - planned.First + 1;
    fileRevisions += count;
    LogLineWith(data, 2, [&] {
      // Once zoned, the instant the output carries, in UTC.
      const std::string when = head.Zoned && head.Timestamp.IsCalendarTime()
                                   ? UtcTextOf(head) + " UTC"
                                   : head.Timestamp.Text();
      return "Revision " + std::to_string(planned.Number) + " " + when + " " +
             AuthorForUser(*data.Mappings, head.Author) + ", " + std::to_string(count) +
             " file revisions: " + FirstLine(head.Comments);
    });
    for (int position = planned.First; position <= planned.Last; ++position) {
      const TTCFileRevisionRecord& revision =
          *data.FileRevisions[static_cast<std::size_t>(position)];
      // The cast keeps a size held as a negative 32-bit number from lowering the sum: it counts as
      // its unsigned value, so -1 adds 4294967295.
      bytes += static_cast<std::uint32_t>(revision.OriginalSize);
      // Once added, a file keeps its path: each later revision changes it there.
      const auto [known, isNew] = placed.try_emplace(revision.ParentID);
      bool added = false;
      if (isNew) {
        const TTCFileRecord* file = FindFileByID(data.Files, revision.ParentID);
        if (file == nullptr) continue;
        // The trunk's paths as the run adds them, so that a rename is found and said as it is.
        const std::string dirPath = AddFolderPath(data, file->ParentID, noNode);
        const TFileNodePlace place = PlaceFileNode(data, dirPath, file->Name);
        known->second = place.Path;
        added = place.Added;
      }
      const std::string& path = known->second;
      data.Check.Planned(revision, path);
      LogLineWith(data, 2, [&] { return std::string(added ? "  A " : "  M ") + path; });
    }
    // Tags leave the loop body further up, so messages are pumped after revisions 256, 512 and so
    // on, and an abort takes effect after a revision's last file.
    if (revisions % 256 == 0) data.host->ProcessMessages();
    if (data.Aborted) return;
  }
  data.Counts.Revisions = revisions;
  data.Counts.Tags = tags;

  LogLine(data, 1,
          "Dry run: the plan holds " + std::to_string(revisions) + " revisions and " +
              std::to_string(tags) + " tags of " + std::to_string(fileRevisions) +
              " file revisions with " + std::to_string(bytes) +
              " bytes of content as the client reports it; the rules leave out " +
              LeftOutText(data.LeftOutRevisions.size(), ByRule(data.LeftOutRevisions),
                          "file revisions") +
              " and " +
              LeftOutText(data.LeftOutLabels.size(), ByRule(data.LeftOutLabels), "labels") +
              "; nothing was checked out or written");
}
