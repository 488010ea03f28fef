// What a finished conversion wrote, kept in a state file so that a later run can append only
// what is new (--state, --update): the roots and the options that shaped the history, every
// revision's number and time, the trunk's paths, every converted file revision with what
// identifies it, and the labels with the tags they took. One model for every output format.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/base/RunContext.h"
#include "model/forms/StoredForms.h"
#include "model/records/Records.h"
#include "model/time/PackedTime.h"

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
  // The zone the client's times were read in ("UTC": as stored), and the users' own zones
  // from the author map, by user, as the zones were found (IANA names).
  std::string TimeZone = "UTC";
  std::map<std::string, std::string> AuthorZones;
  // The rules file's text (TRules::Text()); "" without one.
  std::string Rules;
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
  // What the check-outs showed of the client's CRC: an update need not find it out again.
  TClientCrc ClientCrc = TClientCrc::Unknown;
  // The author each user of a converted revision was given, and the MIME type each extension
  // of a converted file was given ("" for none): an update that maps one otherwise would
  // make a history that says two things of one user or file.
  std::map<std::string, std::string> Authors;
  std::map<std::string, std::string> MimeTypes;
  // The options of the stored forms and the Git meta files (StoredForms.h).
  bool TextEol = false;
  std::uint64_t LfsThreshold = 0;
  std::vector<std::string> LfsPatterns;
  std::string GitAttributesFile;
  std::string GitIgnoreFile;
  // The trunk paths in Git LFS for their size: they stay there. What the meta files of the
  // last commit were made of.
  std::vector<std::string> LfsBySize;
  TMetaFileParts MetaParts;

  bool operator==(const TConversionState&) const = default;
};

// The group whose trunk a label of `time` names, by the state's revisions: the last group
// before the first later one that is newer than `time` (the first group for a label older
// than every one).
std::int32_t StateGroupAt(const TConversionState& state, TPackedTime time);

// Which of a tag's names: the plan's, or the one the output holds (a Git ref name may differ).
enum class TTagNameKind { Planned, Written };
// The tag names the state's labels took, in the order written.
std::vector<std::string> StateTagNames(const TConversionState& state, TTagNameKind kind);

// Said at level 1 by an update that finds nothing to append.
inline constexpr const char* kNothingNewText =
    "Nothing new since the last conversion: the output holds nothing to append";

// A state file that is not ours, of another version, or damaged: the message says which.
class StateFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
