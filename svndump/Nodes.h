// Node records of the trunk side: directory nodes and file nodes, at the places the plan gives
// them (model/TrunkPaths.h).
#pragma once

#include <cstdint>
#include <string>

#include "model/TCallbackData.h"
#include "svndump/DumpRecords.h"
#include "svndump/DumpStream.h"
#include "svndump/DumpText.h"

// A directory node added at `nodePath`, without properties.
void WriteDirectoryNode(TDumpStream& stream, const std::string& nodePath);

// Returns the directory path ("trunk/..." ending in "/") of a folder, writing the directory
// nodes that the dump does not hold yet.
std::string AddDirectoryNodes(TDumpStream& stream, TCallbackData& data, std::uint32_t folderId);

// Writes the node of one checked-out file under `dirPath` and deletes the file. `nodeName` is
// the name the node gets (the repository's spelling of the file's own name). False when the
// file could not be deleted (logged at level 2). With Settings.Checksums the node carries the
// text's MD5 and SHA-1. `taken`, unless null, learns the node's path, the size and the CRC-32
// of the bytes copied.
bool WriteFileNode(TDumpStream& stream, TCallbackData& data, const std::string& dirPath,
                   TSVNPropertyRecord& props, const std::string& fullFileName,
                   const std::string& nodeName, TTakenProduct* taken = nullptr);

// Continuing a dump: the node of a file whose kept text of `size` bytes was proven to be the
// planned file revision; the text is passed over, not read (but for its digests, with
// Settings.Checksums). Returns the node's path.
std::string WriteKeptFileNode(TDumpStream& stream, TCallbackData& data, const std::string& dirPath,
                              TSVNPropertyRecord& props, const std::string& nodeName,
                              std::uint64_t size);
