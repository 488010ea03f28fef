/*
 * Compares each file revision with the one delivered just before it and reports a date that runs
 * backwards, at once or held back for an update. It depends on delivery order, so it has to run
 * before the file revisions are sorted by time.
 */
#include "model/records/RevisionDates.h"

#include <string>

#include "model/base/RunLog.h"
#include "model/records/Ordering.h"

void LogRevisionsDatedBeforePredecessors(TLoadedRecords& records, const TRunContext& run,
                                         std::size_t first, std::size_t end) {
  for (std::size_t i = first + 1; i < end; ++i) {
    const TTCFileRevisionRecord& earlier = *records.FileRevisions[i - 1];
    const TTCFileRevisionRecord& later = *records.FileRevisions[i];
    // Equal dates pass. Only neighbours are compared: of 10:00, 09:00, 09:30 just the second is
    // reported.
    if (later.Timestamp >= earlier.Timestamp) continue;
    const TTCFileRecord* file = FindFileByID(records.Files, later.ParentID);
    std::string line = "File " + (file != nullptr ? file->Name + " " : std::string()) + "(ID " +
                       std::to_string(later.ParentID) + "): revision " + later.Name + " (ID " +
                       std::to_string(later.ID) + ") is dated before its predecessor " +
                       earlier.Name + " (ID " + std::to_string(earlier.ID) +
                       "); the dump follows the dates and writes " + earlier.Name + " after it";
    // An update writes no converted revision again: it says this only of a new predecessor.
    if (run.Settings.Update) {
      // Keyed by the predecessor's ID, so the line can later be matched to that revision.
      records.HeldDateNotes.emplace_back(earlier.ID, std::move(line));
    } else {
      LogLine(run, 0, line);
    }
  }
}
