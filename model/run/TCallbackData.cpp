/*
 * Provides the one shared NullHost, created on first use, and empties the loaded records together.
 */
#include "model/run/TCallbackData.h"

NullHost& NullHost::Instance() {
  static NullHost host;
  return host;
}

void TLoadedRecords::ClearRecords() {
  LeftOutLabels.clear();
  Labels.clear();
  LeftOutRevisions.clear();
  FileRevisions.clear();
  Files.clear();
  Folders.clear();
  HeldDateNotes.clear();
}
