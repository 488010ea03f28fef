// The repository records: one per folder, file, file revision and version label.
#pragma once

#include <cstdint>
#include <string>

#include "model/time/PackedTime.h"
#include "model/time/TimeZone.h"

struct TTCFolderRecord {
  std::string Name;
  std::string TCPath;
  std::string LocalFolder;
  std::uint32_t ID = 0;
  std::uint32_t ParentID = 0;
  std::int32_t FolderCount = 0;
  std::int32_t FileCount = 0;
};

struct TTCFileRecord {
  std::string Name;
  std::string LocalPath;
  std::string LockedBy;
  std::uint32_t ID = 0;
  std::uint32_t ParentID = 0;
  std::uint32_t AncestorID = 0;
  std::int32_t Modified = 0;
  TPackedTime Timestamp;
  std::int32_t CompressedSize = 0;
  std::int32_t RevisionCount = 0;
  std::int32_t ShareCount = 0;
  std::int32_t Status = 0;
  bool IsVirtual = false;
  bool Frozen = false;
};

struct TTCFileRevisionRecord {
  std::string Name;
  std::string Author;
  std::string Comments;
  std::string LockedBy;
  std::uint32_t ID = 0;
  std::uint32_t ParentID = 0;
  std::int32_t Modified = 0;
  TPackedTime Timestamp;
  std::int32_t CompressedSize = 0;
  std::int32_t OriginalSize = 0;
  std::int32_t CRC = 0;
  std::int32_t VerCount = 0;
  std::int32_t PromoCount = 0;
  // Set once loaded when client times are read in a zone (ClientTimes.h): Timestamp's instant
  // in its author's zone. Unset, the digits as stored are the time.
  TZonedTime Instant;
  bool Zoned = false;
};

// What the check-outs showed of the client's CRC: a CRC-32 of the content, another kind of
// sum, or not yet known.
enum class TClientCrc : std::uint8_t { Unknown, Crc32, Other };

struct TTCLabelRecord {
  std::int32_t LabelType = 0;
  std::string Name;
  std::string Comments;
  std::uint32_t ID = 0;
  TPackedTime Timestamp;
  bool Written = false;
  // As a file revision's, in the run's zone.
  TZonedTime Instant;
  bool Zoned = false;
};
