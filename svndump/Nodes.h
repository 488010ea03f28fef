// Node records of the trunk side: directory nodes and file nodes.
#pragma once

#include <cstdint>
#include <string>

#include "model/TCallbackData.h"
#include "svndump/DumpRecords.h"
#include "svndump/DumpStream.h"
#include "svndump/DumpText.h"

// Returns the directory path ("trunk/..." ending in "/") of a folder, writing the directory
// nodes that the dump does not hold yet.
std::string AddDirectoryNodes(TDumpStream& stream, TCallbackData& data, std::uint32_t folderId);

// Where the node of a file named `nodeName` in `dirPath` goes, as WriteFileNode decides it,
// decided without writing.
struct TFileNodePlace {
  std::string Path;
  bool Changes = false;  // the path holds a file already: the node changes it
  int Index = -1;        // that file's place in AddedPaths
  std::string Renamed;   // a folder holds the path: the node is added under Path instead
};
TFileNodePlace PlaceFileNode(const TCallbackData& data, const std::string& dirPath,
                             const std::string& nodeName);

// Writes the node of one checked-out file under `dirPath` and deletes the file. `nodeName` is
// the name the node gets (the repository's spelling of the file's own name). False when the
// file could not be deleted (logged at level 2).
bool WriteFileNode(TDumpStream& stream, TCallbackData& data, const std::string& dirPath,
                   TSVNPropertyRecord& props, const std::string& fullFileName,
                   const std::string& nodeName);

// Continuing a dump: the node of a file whose kept text of `size` bytes was proven to be the
// planned file revision; the text is passed over, not read.
void WriteKeptFileNode(TDumpStream& stream, TCallbackData& data, const std::string& dirPath,
                       TSVNPropertyRecord& props, const std::string& nodeName, std::uint64_t size);

// Before writing: one level-0 line per dump path that different files' own nodes meet at
// (the same name in two roots, names differing only in case or folded by the code page).
void LogFilesSharingOnePath(TCallbackData& data);
