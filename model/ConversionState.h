// What a finished conversion wrote, kept in a state file so that a later run can append only
// what is new (--state, --update): the roots and the options that shaped the history, every
// revision's number and time, the trunk's paths, every converted file revision with what
// identifies it, and the labels with the tags they took. One model for every output format.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/TCallbackData.h"

class TConversionPlan;

struct TStateRevision {
  std::int32_t Number = 0;
  bool Tag = false;
  // A group's: its first file revision's time, which the labels are placed by; a tag's: its
  // label's time.
  TPackedTime Time;

  bool operator==(const TStateRevision&) const = default;
};

// A converted file revision, as the client reported it.
struct TStateFileRevision {
  std::uint32_t ID = 0;
  TPackedTime Timestamp;
  std::int32_t Size = 0;  // OriginalSize
  std::int32_t CRC = 0;
  std::string Author;
  std::string Comments;

  bool operator==(const TStateFileRevision&) const = default;
};

struct TStateFile {
  std::uint32_t ID = 0;
  std::vector<std::string> Paths;  // the node paths written, after any rename
  std::vector<TStateFileRevision> Revisions;

  bool operator==(const TStateFile&) const = default;
};

struct TStateLabel {
  std::uint32_t ID = 0;
  TPackedTime Timestamp;
  std::string Name;
  // The plan's tag name, and the name the output holds (a Git ref name may differ).
  std::string TagName;
  std::string WrittenName;

  bool operator==(const TStateLabel&) const = default;
};

struct TConversionState {
  std::vector<std::uint32_t> RootIDs;
  TOutputFormat Format = TOutputFormat::SvnDump;
  std::int32_t MaxGapSeconds = 0;
  bool RootFolders = false;
  // The last revision number (mark) written, and the last group's: the commit a stream
  // continues from.
  std::int32_t LastNumber = 0;
  std::int32_t LastGroup = 0;
  std::vector<TStateRevision> Revisions;
  // The trunk's node paths in the order added (a folder's ends in "/"), and where nodes of a
  // path that met one of another kind went.
  std::vector<std::string> AddedPaths;
  std::vector<std::pair<std::string, std::string>> Redirects;
  std::vector<TStateFile> Files;  // in the order converted
  std::vector<TStateLabel> Labels;
  // The trunk paths in Git LFS for their size: they stay there.
  std::vector<std::string> LfsBySize;
  TMetaFileParts MetaParts;

  bool operator==(const TConversionState&) const = default;
};

// Said at level 1 by an update that finds nothing to append.
inline constexpr const char* kNothingNewText =
    "Nothing new since the last conversion: the output holds nothing to append";

// A state file that is not ours, of another version, or damaged: the message says which.
class StateFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The state as text: a version line first, one record a line, fields parted by tabs (a tab,
// line end or "%" in a text as %09, %0A, %0D, %25), and an end line with the CRC-32 of all
// before it.
std::string StateText(const TConversionState& state);
// Throws StateFileError.
TConversionState ReadStateText(const std::string& text);
// The roots and options from the start of a state text, `head`, which may end anywhere after
// them: what an update compares before the loading. The version line is checked, the rest of
// the text is not (ReadStateText does that). Null when `head` ends before the first line of
// another kind is whole. Throws StateFileError.
std::optional<TConversionState> ReadStateSettings(std::string_view head);

// Writes the state under a temporary name beside `path` and renames it over `path`, so that
// `path` holds the old state or the new one, never a part. Throws platform::FileError.
void SaveStateFile(const std::string& path, const TConversionState& state);

// The first way in which this run's roots and options differ from the state's; "" for none.
std::string SettingsDifference(const TConversionState& state, const TCallbackData& data);

// Makes the loaded records an update of `state`: each converted file revision must be there
// as it was (else the first difference is returned and nothing is changed); then they are
// left out of FileRevisions, the converted labels are marked Written (one moved or deleted
// since is said at level 0: its tag stays), and each new file revision dated before the last
// converted one is said at level 0. "" when the update can go on.
std::string PrepareUpdate(TCallbackData& data, const TConversionState& state);

// After the plan's trunk paths are planned: the trunk's paths as the state left them.
void RestoreTrunk(TCallbackData& data, const TConversionState& state);

// The group whose trunk a label of `time` names, by the state's revisions: the last group
// before the first later one that is newer than `time` (the first group for a label older
// than every one).
std::int32_t StateGroupAt(const TConversionState& state, TPackedTime time);

// The tag names the state's labels took, in the order written (plan names, or written names).
std::vector<std::string> StateTagNames(const TConversionState& state, bool written);

// Adds what the finished run wrote by `plan` to `state` (a run anew starts from an empty one):
// the settings, revisions, paths, file revisions and labels. `writtenNames` gives the name each
// tag of the plan took in the output, by its number; one not listed took its plan name.
// Returns whether `state` changed: an update that found nothing new leaves it as it was.
bool RecordConversion(TConversionState& state, const TCallbackData& data,
                      const TConversionPlan& plan,
                      const std::map<std::int32_t, std::string>& writtenNames);
