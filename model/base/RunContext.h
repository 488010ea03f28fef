// The context of a run, set by whoever starts it and read by every step: the way to the user
// interface, the verbosity, the settings, the mappings, the abort flag and the temporary folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/base/Host.h"
#include "model/base/Mappings.h"
#include "model/base/RunZones.h"

class TRules;

// What a run writes: a Subversion dump, or a Git fast-import stream of the same plan.
enum class TOutputFormat { SvnDump, GitFastImport };

// The options of a run; each is off by default, and off it changes nothing in the dump.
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
  // Git LFS (Git only): files of at least LfsThreshold bytes (0: none chosen by size) or whose
  // trunk path matches one of LfsPatterns go into the stream as pointers, their content into
  // the object store in LfsObjects.
  std::uint64_t LfsThreshold = 0;
  std::vector<std::string> LfsPatterns;
  std::string LfsObjects;
  // Texts whose every line end is CR LF are stored with LF, and marked to be given back so.
  bool TextEol = false;
  // Files whose lines open the .gitattributes, and that become the .gitignore, of every
  // commit (Git only); "" for none.
  std::string GitAttributesFile;
  std::string GitIgnoreFile;

  bool UsesLfs() const { return LfsThreshold > 0 || !LfsPatterns.empty(); }
  // The zone whose local times the client's are (--time-zone), as given; "" for UTC: the
  // digits as stored.
  std::string TimeZone;
  // Load and plan only: say the plan (and write its audit), check nothing out, write no output.
  bool DryRun = false;
  // Client sessions that check out at once: the run's own and Jobs - 1 worker processes.
  std::int32_t Jobs = 1;
};

namespace platform {
class ChildProcess;
}

struct TRunContext {
  Host* host = &NullHost::Instance();  // log pane, progress bar, message pump; never null
  std::int32_t Verbosity = 1;
  TRunSettings Settings;
  // Owned by the program's entry; never null.
  const TMappings* Mappings = &TMappings::None();
  // The zones found for Settings.TimeZone and the author map, before the loading.
  TRunZones Zones;
  // Which files and labels the run takes and where files go (Rules.h); owned by whoever
  // starts the run. Null: every file and label, each at its own path.
  const TRules* Rules = nullptr;
  // Set by the message pump when the user asks to stop; the steps look at it once per record.
  bool Aborted = false;
  // UTF-8, but only characters of the ANSI code page: whoever sets it passes it through
  // that code page and back, since the client receives it as ANSI text.
  std::string TempDir;
  // How to start a check-out worker (CheckOutPool.h): the program's full path and its
  // arguments, set by the front end; empty, and the run checks out with its own session alone.
  std::vector<std::string> WorkerCommand;
  // With --into: the repository's loader, whose input the output is; null otherwise.
  platform::ChildProcess* Loader = nullptr;
};
