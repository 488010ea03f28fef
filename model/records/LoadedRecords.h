// The loaded repository: the four record lists that the loader fills and the run reads. Made
// anew by each loading; destroyed when the run ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/records/Records.h"

// A record that the rules took out of its list, and the line of the rule that did.
template <typename Record>
struct TLeftOut {
  std::unique_ptr<Record> Item;
  int RuleLine = 0;
};

struct TLoadedRecords {
  std::vector<std::unique_ptr<TTCFolderRecord>> Folders;
  std::vector<std::unique_ptr<TTCFileRecord>> Files;
  std::vector<std::unique_ptr<TTCFileRevisionRecord>> FileRevisions;
  std::vector<std::unique_ptr<TTCLabelRecord>> Labels;
  // What the rules left out (RuleSelection.h), in the order of the lists they left: the run
  // never sees them, the audit names them. A file left out keeps its record in Files.
  std::vector<TLeftOut<TTCFileRevisionRecord>> LeftOutRevisions;
  std::vector<TLeftOut<TTCLabelRecord>> LeftOutLabels;
  // In an update: the loader's lines of revisions dated before their predecessors, by the
  // predecessor's ID, held until the update knows which of those it converted earlier.
  std::vector<std::pair<std::uint32_t, std::string>> HeldDateNotes;

  // Destroys every record: labels, file revisions, files, folders, in that order, and the
  // held lines.
  void ClearRecords();
};
