// The loaded repository: the four record lists that the loader fills and the run reads. Made
// anew by each loading; destroyed when the run ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/Records.h"

struct TLoadedRecords {
  std::vector<std::unique_ptr<TTCFolderRecord>> Folders;
  std::vector<std::unique_ptr<TTCFileRecord>> Files;
  std::vector<std::unique_ptr<TTCFileRevisionRecord>> FileRevisions;
  std::vector<std::unique_ptr<TTCLabelRecord>> Labels;
  // In an update: the loader's lines of revisions dated before their predecessors, by the
  // predecessor's ID, held until the update knows which of those it converted earlier.
  std::vector<std::pair<std::uint32_t, std::string>> HeldDateNotes;

  // Destroys every record: labels, file revisions, files, folders, in that order, and the
  // held lines.
  void ClearRecords();
};
