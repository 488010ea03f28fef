// The context of a conversion: the four record lists, the output's state, the settings and
// the way to the user interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/AddedPaths.h"
#include "model/ContentCheck.h"
#include "model/Host.h"
#include "model/Mappings.h"
#include "model/Records.h"

// The options of a run; each is off by default, and off it changes nothing in the dump.
// What a run writes: a Subversion dump, or a Git fast-import stream of the same plan.
enum class TOutputFormat { SvnDump, GitFastImport };

struct TRunSettings {
  // A group also ends where the next file revision is more than this many seconds after the
  // group's last one; 0 is no limit.
  std::int32_t MaxGapSeconds = 0;
  // Each root's contents go below a folder of its own in the trunk.
  bool RootFolders = false;
  // Continue the dump that the output file holds instead of writing it anew.
  bool Resume = false;
  TOutputFormat Format = TOutputFormat::SvnDump;
  // The output goes to standard output, not to the file named.
  bool StandardOutput = false;
  // Hold every check-out against the size and CRC that the client reported for it.
  bool Verify = false;
  // Give every file node the MD5 and SHA-1 of its text, which the loader verifies.
  bool Checksums = false;
  // Where the audit of the run goes (one row per file revision and label); "" for none.
  std::string AuditFile;
  // Append only what is new since the conversion that the state file recorded.
  bool Update = false;
  // Client sessions that check out at once: the run's own and Jobs - 1 worker processes.
  std::int32_t Jobs = 1;
};

// What a run wrote, for its closing summary.
struct TRunCounts {
  std::int32_t Revisions = 0;  // revisions of file revisions, revision 0 not counted
  std::int32_t Tags = 0;
  std::int64_t FileRevisionsCheckedOut = 0;
  std::uint64_t ContentBytes = 0;
  // Added folders that hold no file, which a format without folders (Git) leaves out; -1 when
  // the format keeps them.
  std::int32_t FoldersLeftOut = -1;
};

struct TCallbackData {
  std::vector<std::unique_ptr<TTCFolderRecord>> Folders;
  std::vector<std::unique_ptr<TTCFileRecord>> Files;
  std::vector<std::unique_ptr<TTCFileRevisionRecord>> FileRevisions;
  TAddedPaths AddedPaths;  // the trunk of the conversion being written (TrunkPaths.h)
  std::vector<std::unique_ptr<TTCLabelRecord>> Labels;
  Host* host = &NullHost::Instance();  // log pane, progress bar, message pump; never null
  std::vector<std::string> Views;
  std::int32_t Verbosity = 1;
  std::int32_t CurrentViewIndex = 0;
  std::vector<std::uint32_t> RootIDs;
  // The display texts of the list of roots, parallel to RootIDs.
  std::vector<std::string> RootTexts;
  // Owned by the program's entry; never null.
  const TMappings* Mappings = &TMappings::None();
  bool Aborted = false;
  TRunSettings Settings;
  TRunCounts Counts;
  // Set by a finished run that recorded its state: whether that differs from the state it
  // continued. A state file that would be written again as it stands is left alone.
  bool StateChanged = false;
  // The check of each check-out's content and the audit's findings; made anew by the plan.
  TContentCheck Check;
  // With Settings.RootFolders: the trunk folder of each root, parallel to RootIDs; set by the
  // plan (PlanTrunkPaths).
  std::vector<std::string> RootFolderNames;
  // UTF-8, but only characters of the ANSI code page: whoever sets it passes it through
  // that code page and back, since the client receives it as ANSI text.
  std::string TempDir;
  // How to start a check-out worker (CheckOutPool.h): the program's full path and its
  // arguments, set by the front end; empty, and the run checks out with its own session alone.
  std::vector<std::string> WorkerCommand;

  // Destroys every record: labels, file revisions, files, folders, in that order.
  void ClearRecords();
};
