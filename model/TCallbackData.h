// The context of a conversion: the four record lists, the dump's state, the settings and
// the way to the user interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/AddedPaths.h"
#include "model/Host.h"
#include "model/Mappings.h"
#include "model/Records.h"

struct TCallbackData {
  std::vector<std::unique_ptr<TTCFolderRecord>> Folders;
  std::vector<std::unique_ptr<TTCFileRecord>> Files;
  std::vector<std::unique_ptr<TTCFileRevisionRecord>> FileRevisions;
  TAddedPaths AddedPaths;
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
  bool TagsDirWritten = false;
  bool TrunkDirWritten = false;
  // UTF-8, but only characters of the ANSI code page: whoever sets it passes it through
  // that code page and back, since the client receives it as ANSI text.
  std::string TempDir;

  // Destroys every record: labels, file revisions, files, folders, in that order.
  void ClearRecords();
};
