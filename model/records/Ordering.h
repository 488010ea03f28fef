// Orderings and look-ups by ID over the record lists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/records/Records.h"

// -1, 0 or 1. IDs compare as unsigned 32-bit numbers, timestamps by time (their instants once
// read in a zone: ClientTimes.h).
int CompareFolderIDs(const TTCFolderRecord& a, const TTCFolderRecord& b);
int CompareFileIDs(const TTCFileRecord& a, const TTCFileRecord& b);
int CompareRevisionTimestamps(const TTCFileRevisionRecord& a, const TTCFileRevisionRecord& b);

// Sorts by ID (folders, files) and by Timestamp, then Author, then Comments (revisions);
// stable, so full ties keep their delivery order. Then, within each run of equal Timestamp,
// each file's revisions take their places in ascending revision ID.
void SortFolders(std::vector<std::unique_ptr<TTCFolderRecord>>& folders);
void SortFiles(std::vector<std::unique_ptr<TTCFileRecord>>& files);
void SortFileRevisions(std::vector<std::unique_ptr<TTCFileRevisionRecord>>& revisions);

// Binary search in a list that ascends by ID; null when absent.
const TTCFolderRecord* FindFolderByID(const std::vector<std::unique_ptr<TTCFolderRecord>>& list,
                                      std::uint32_t ID);
const TTCFileRecord* FindFileByID(const std::vector<std::unique_ptr<TTCFileRecord>>& list,
                                  std::uint32_t ID);
