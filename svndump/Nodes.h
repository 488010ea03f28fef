// Node records of the trunk side: directory nodes and file nodes, at the places the plan gives
// them (model/plan/TrunkPaths.h).
#pragma once

#include <cstdint>
#include <string>

#include "model/run/OutputWriter.h"
#include "model/run/TCallbackData.h"
#include "svndump/DumpRecords.h"
#include "svndump/DumpStream.h"
#include "svndump/DumpText.h"

// A directory node added at `nodePath`, without properties.
void WriteDirectoryNode(TDumpStream& stream, const std::string& nodePath);

// A file moved from `from` to `to`: the new path added as a copy of the old one at revision
// `fromNumber` (its history, text and properties kept), and the old path deleted.
void WriteMoveNodes(TDumpStream& stream, const std::string& from, const std::string& to,
                    std::int32_t fromNumber);

// The node of one checked-out file at its place, its text copied from the file's content (and
// summed into its CRC, unless null). An added node gets the svn:mime-type of its name. With
// Settings.Checksums the node carries the text's MD5 and SHA-1. `props` is scratch space that
// keeps its storage from node to node.
void WriteFileNode(TDumpStream& stream, const TCallbackData& data, TSVNPropertyRecord& props,
                   const TFileToWrite& file);

// Continuing a dump: the node of a file whose kept text of `size` bytes was proven to be the
// planned file revision; the text is passed over, not read (but for its digests, with
// Settings.Checksums).
void WriteKeptFileNode(TDumpStream& stream, const TCallbackData& data, TSVNPropertyRecord& props,
                       const TFileNodePlace& place, const std::string& nodeName,
                       std::uint64_t size);
