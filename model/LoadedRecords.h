// The loaded repository: the four record lists that the loader fills and the run reads. Made
// anew by each loading; destroyed when the run ends.
#pragma once

#include <memory>
#include <vector>

#include "model/Records.h"

struct TLoadedRecords {
  std::vector<std::unique_ptr<TTCFolderRecord>> Folders;
  std::vector<std::unique_ptr<TTCFileRecord>> Files;
  std::vector<std::unique_ptr<TTCFileRevisionRecord>> FileRevisions;
  std::vector<std::unique_ptr<TTCLabelRecord>> Labels;

  // Destroys every record: labels, file revisions, files, folders, in that order.
  void ClearRecords();
};
