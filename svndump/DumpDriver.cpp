#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/Grouping.h"
#include "model/RunLog.h"
#include "platform/Files.h"
#include "svndump/DumpRecords.h"
#include "svndump/DumpText.h"
#include "svndump/Names.h"
#include "svndump/Revisions.h"

namespace {

// The walk over the file-revision groups, with the labels placed between them.
class TDumpWalk {
 public:
  TDumpWalk(TDumpStream& stream, TCallbackData& data, platform::PrivateFolder& checkOutFolder)
      : stream_(stream), data_(data), folder_(checkOutFolder) {}

  bool Run() {
    WriteSubversionRevisionRecord(stream_, data_, 0, -1, 0, folder_);
    const int count = static_cast<int>(data_.FileRevisions.size());
    data_.host->SetProgressMaximum(count - 1);

    TRevisionGrouping grouping(data_);
    bool groupWritten = false;
    int position = 0;
    while (!data_.Aborted && position < count) {
      data_.host->SetProgressPosition(position);
      const TTCFileRevisionRecord& g = *data_.FileRevisions[static_cast<std::size_t>(position)];
      grouping.Begin(static_cast<std::size_t>(position));
      int last = position;
      while (last + 1 < count && grouping.Joins(static_cast<std::size_t>(last + 1))) ++last;
      // A tag copies the trunk as it stood at the label's time: after the last group older
      // than the label. A label older than every group follows the first one.
      if (groupWritten && !WriteTagsBefore(g.Timestamp)) return false;
      if (!WriteSubversionRevisionRecord(stream_, data_, position, last, ++revision_, folder_)) {
        return false;
      }
      groupWritten = true;
      position = last + 1;
      data_.host->ProcessMessages();
    }
    // An aborted dump ends with its last complete revision; otherwise every label that the
    // groups have not reached follows the last one.
    if (!data_.Aborted && !WriteTagsBefore(std::nullopt)) return false;
    return true;
  }

 private:
  // Writes the unwritten labels older than `time` (all of them without one), oldest first so
  // that revision dates never run backwards; labels of equal time keep the order of Labels.
  bool WriteTagsBefore(std::optional<std::int32_t> time) {
    std::vector<TTCLabelRecord*> due;
    for (auto& label : data_.Labels) {
      if (!label->Written && (!time || label->Timestamp < *time)) due.push_back(label.get());
    }
    std::stable_sort(due.begin(), due.end(), [](const TTCLabelRecord* a, const TTCLabelRecord* b) {
      return a->Timestamp < b->Timestamp;
    });
    for (TTCLabelRecord* label : due) {
      const std::string tagName = tagNames_.Take(label->Name);
      if (tagName != label->Name) {
        LogLine(data_, 0, "Renamed tag \"" + label->Name + "\" to \"" + tagName + "\"");
      }
      if (!WriteSubversionTagRecord(stream_, data_, *label, tagName, ++revision_)) return false;
      label->Written = true;
    }
    return true;
  }

  TDumpStream& stream_;
  TCallbackData& data_;
  platform::PrivateFolder& folder_;
  TTagNames tagNames_;
  std::int32_t revision_ = 0;
};

}  // namespace

bool WriteSubversionDump(TCallbackData& data, const std::string& fileName) {
  data.TrunkDirWritten = false;
  data.TagsDirWritten = false;
  data.AddedPaths.Clear();

  // Check-outs go to a folder of our own, so that nothing else in the temporary directory
  // is read into the dump or deleted. It is made before the output is opened: a run that
  // cannot check out must leave an existing output file as it was.
  std::optional<platform::PrivateFolder> checkOutFolder;
  if (!data.FileRevisions.empty()) {
    try {
      checkOutFolder.emplace(data.TempDir);
    } catch (const platform::FileError& e) {
      LogLine(data, 0, e.what());
      return false;
    }
  }
  TDumpStream stream(fileName);
  try {
    WriteFormatRecord(stream);
    // Without file revisions there is no trunk to tag and no time for revision 0.
    const bool walked =
        data.FileRevisions.empty() || TDumpWalk(stream, data, *checkOutFolder).Run();
    stream.Close();
    return walked;
  } catch (const DumpWriteError& e) {
    LogLine(data, 0, e.what());
    return false;
  } catch (const platform::FileError& e) {
    // A checked-out file that could not be read whole.
    LogLine(data, 0, e.what());
    return false;
  }
}
