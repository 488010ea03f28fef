#include "model/records/Loader.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "model/base/RunLog.h"
#include "model/records/ClientTimes.h"
#include "model/records/Ordering.h"
#include "model/records/RevisionDates.h"
#include "model/records/RuleSelection.h"
#include "tcclient/TCDirectIntf.h"

namespace {

std::string IDText(std::uint32_t value) { return std::to_string(value); }

std::string NumberText(std::int32_t value) { return std::to_string(value); }

// A field of each kind (TCAbi.h) as its record keeps it and as a level-2 line shows it: IDs
// unsigned, other numbers (packed times too) signed, flags as "-1" and "0".
using TRecordValueText = std::string;
using TRecordValueID = std::uint32_t;
using TRecordValueNumber = std::int32_t;
using TRecordValueTime = TPackedTime;
using TRecordValueFlag = bool;
const std::string& RecordValueText(const std::string& value) { return value; }
std::uint32_t RecordValueID(std::uint32_t value) { return value; }
std::int32_t RecordValueNumber(std::int32_t value) { return value; }
TPackedTime RecordValueTime(std::int32_t value) { return TPackedTime(value); }
bool RecordValueFlag(bool value) { return value; }
const std::string& LogTextText(const std::string& value) { return value; }
std::string LogTextID(std::uint32_t value) { return IDText(value); }
std::string LogTextNumber(std::int32_t value) { return NumberText(value); }
std::string LogTextTime(std::int32_t value) { return NumberText(value); }
std::string LogTextFlag(bool value) { return BooleanText(value); }

TLoading& Context(void* data) { return *static_cast<TLoading*>(data); }

void PumpMessages(const TLoading& data) { data.Run.host->ProcessMessages(); }

std::string RootText(const TLoading& data, std::size_t index) {
  return index < data.Roots.RootTexts.size() ? data.Roots.RootTexts[index] : std::string();
}

bool LoadFolders(TLoading& data) {
  const std::size_t rootCount = data.Roots.RootIDs.size();
  for (std::size_t i = 0; i < rootCount; ++i) {
    const std::uint32_t root = data.Roots.RootIDs[i];
    LogLine(data.Run, 1, "Listing folders for " + RootText(data, i) + " (ID=" + IDText(root) + ")");
    const std::int32_t code = VcsEnumFolders(root, MyVcsEnumFoldersCallback, &data, true);
    if (CheckTCResult(data.Run, "VcsEnumFolders(): ", code)) return false;
    PumpMessages(data);
    LogLine(data.Run, 1, std::to_string(data.Records.Folders.size()) + " Folders");
    if (data.Run.Aborted) return false;
  }
  SortFolders(data.Records.Folders);
  return true;
}

bool LoadFiles(TLoading& data) {
  const std::size_t rootCount = data.Roots.RootIDs.size();
  for (std::size_t i = 0; i < rootCount; ++i) {
    const std::uint32_t root = data.Roots.RootIDs[i];
    LogLine(data.Run, 1, "Listing files for " + RootText(data, i) + " (ID=" + IDText(root) + ")");
    const std::int32_t code = VcsEnumFiles(root, MyVcsEnumFilesCallback, &data, true);
    if (CheckTCResult(data.Run, "VcsEnumFiles(): ", code)) return false;
    // Only when no root holds a file is there nothing to convert.
    if (data.Records.Files.empty() && i + 1 == rootCount) {
      LogLine(data.Run, 0, "No files to convert");
      return false;
    }
    LogLine(data.Run, 1, std::to_string(data.Records.Files.size()) + " Files");
  }
  SortFiles(data.Records.Files);
  PumpMessages(data);
  return !data.Run.Aborted;
}

// An abort reaches the client only through the callbacks' answers; the loop goes on for
// as long as the calls succeed.
bool LoadRevisions(TLoading& data) {
  LogLine(data.Run, 1, "Listing revisions...");
  const std::size_t fileCount = data.Records.Files.size();
  for (std::size_t i = 0; i < fileCount; ++i) {
    const std::size_t first = data.Records.FileRevisions.size();
    const std::int32_t code =
        VcsEnumRevisions(data.Records.Files[i]->ID, MyVcsEnumRevisionsCallback, &data);
    if (CheckTCResult(data.Run, "VcsEnumRevisions(): ", code)) return false;
    // A file that overlapping roots hold twice is said once.
    if (i == 0 || data.Records.Files[i]->ID != data.Records.Files[i - 1]->ID) {
      LogRevisionsDatedBeforePredecessors(data.Records, data.Run, first,
                                          data.Records.FileRevisions.size());
    }
  }
  SortFileRevisions(data.Records.FileRevisions);
  LogLine(data.Run, 1, std::to_string(data.Records.FileRevisions.size()) + " Revisions");
  // The per-item lines are only built when they will be shown: at level 0 the loader
  // handles hundreds of thousands of items.
  if (LogShows(data.Run, 2)) {
    for (const auto& revision : data.Records.FileRevisions) {
      LogLine(data.Run, 2,
              NumberText(revision->Timestamp.ClientValue()) + " " + revision->Name + " " +
                  revision->Author + " " + revision->Comments + " " + IDText(revision->ID) + " " +
                  NumberText(revision->VerCount) + " " + NumberText(revision->PromoCount));
    }
  }
  return true;
}

bool LoadLabels(TLoading& data) {
  const std::int32_t code = VcsEnumLabels(0, 0, 1, MyVcsEnumLabelsCallback, &data);
  if (CheckTCResult(data.Run, "VcsEnumLabels(): ", code)) return false;
  LogLine(data.Run, 1, std::to_string(data.Records.Labels.size()) + " Labels");
  return true;
}

}  // namespace

bool LoadTCData(TLoading data) {
  if (!(LoadFolders(data) && LoadFiles(data) && LoadRevisions(data) && LoadLabels(data))) {
    return false;
  }
  ApplyRules(data);
  // What the rules left out needs no instant; the order by instants is of what remains.
  ZoneClientTimes(data.Records, data.Run);
  return true;
}

// Each field's value in its record, by kind: the record keeps a packed time as its own type.
#define VARNEL_STORE_FIELD(kind, name)                                              \
  static_assert(std::is_same_v<decltype(record->name), TRecordValue##kind>, #name); \
  record->name = RecordValue##kind(name);

// One level-2 line per field, in the client's order: `linePrefix(name)` and its value.
#define VARNEL_LOG_FIELD(kind, name) \
  LogLine(context.Run, 2, linePrefix(#name) + LogText##kind(name));

bool MyVcsEnumFoldersCallback(void* data TC_FOLDER_FIELDS(VARNEL_CALLBACK_PARAMETER)) {
  TLoading& context = Context(data);
  auto record = std::make_unique<TTCFolderRecord>();
  TC_FOLDER_FIELDS(VARNEL_STORE_FIELD)
  context.Records.Folders.push_back(std::move(record));

  if (LogShows(context.Run, 2)) {
    const auto linePrefix = [](const char* name) {
      return "MyVcsEnumFoldersCallback(): " + std::string(name) + ": ";
    };
    TC_FOLDER_FIELDS(VARNEL_LOG_FIELD)
  }
  return true;
}

bool MyVcsEnumFilesCallback(void* data TC_FILE_FIELDS(VARNEL_CALLBACK_PARAMETER)) {
  TLoading& context = Context(data);
  auto record = std::make_unique<TTCFileRecord>();
  TC_FILE_FIELDS(VARNEL_STORE_FIELD)
  context.Records.Files.push_back(std::move(record));

  if (LogShows(context.Run, 2)) {
    const auto linePrefix = [](const char* name) {
      return "MyVcsEnumFilesCallback(): " + std::string(name) + ": ";
    };
    TC_FILE_FIELDS(VARNEL_LOG_FIELD)
  }
  return true;
}

bool MyVcsEnumRevisionsCallback(void* data TC_REVISION_FIELDS(VARNEL_CALLBACK_PARAMETER)) {
  TLoading& context = Context(data);
  // Fixed before the pump: an abort requested there is answered by the next callback.
  const bool goOn = !context.Run.Aborted;

  auto record = std::make_unique<TTCFileRevisionRecord>();
  TC_REVISION_FIELDS(VARNEL_STORE_FIELD)
  context.Records.FileRevisions.push_back(std::move(record));

  PumpMessages(context);

  if (LogShows(context.Run, 2)) {
    const auto linePrefix = [](const char* name) {
      return "MyVcsEnumRevisionsCallback(): " + std::string(name) + ": ";
    };
    TC_REVISION_FIELDS(VARNEL_LOG_FIELD)
  }
  return goOn;
}

bool MyVcsEnumLabelsCallback(void* data TC_LABEL_FIELDS(VARNEL_CALLBACK_PARAMETER)) {
  TLoading& context = Context(data);
  // Fixed before the pump: an abort requested there is answered by the next callback.
  const bool goOn = !context.Run.Aborted;
  PumpMessages(context);

  auto record = std::make_unique<TTCLabelRecord>();
  TC_LABEL_FIELDS(VARNEL_STORE_FIELD)
  record->Written = false;
  context.Records.Labels.push_back(std::move(record));

  if (LogShows(context.Run, 2)) {
    // These texts are what users of the log know, misspelling and borrowed prefix included.
    const auto linePrefix = [](const char* name) {
      const std::string_view field(name);
      return field == "LabelType" ? std::string("MyVcsEnumLabelsCallback(): LalbelType: ")
                                  : "MyVcsEnumRevisionsCallback(): " + std::string(name) + ": ";
    };
    TC_LABEL_FIELDS(VARNEL_LOG_FIELD)
  }
  return goOn;
}
