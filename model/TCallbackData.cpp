/*
 * Empties the four record lists; roots, views, settings and counts stay.
 */
#include "model/TCallbackData.h"

void TCallbackData::ClearRecords() {
  Labels.clear();
  FileRevisions.clear();
  Files.clear();
  Folders.clear();
}
