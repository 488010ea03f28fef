/*
 * Empties every list of the loaded repository, leaving the object itself usable.
 */
#include "model/records/LoadedRecords.h"

void TLoadedRecords::ClearRecords() {
  LeftOutLabels.clear();
  Labels.clear();
  LeftOutRevisions.clear();
  FileRevisions.clear();
  Files.clear();
  Folders.clear();
  HeldDateNotes.clear();
}
