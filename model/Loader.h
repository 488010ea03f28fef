// Fills the record lists below the roots through the client's enumerations.
#pragma once

#include <cstdint>
#include <string>

#include "model/TCallbackData.h"

// True when all four phases completed. Leaves what it loaded in the lists either way.
bool LoadTCData(TCallbackData& data);

// The enumeration callbacks; `data` is the TCallbackData.
bool MyVcsEnumFoldersCallback(void* data, const std::string& Name, const std::string& TCPath,
                              const std::string& LocalFolder, std::uint32_t ID,
                              std::uint32_t ParentID, std::int32_t FolderCount,
                              std::int32_t FileCount);
// Answers true for every file, so an abort does not cut this enumeration short; LoadFiles checks
// for it afterwards.
bool MyVcsEnumFilesCallback(void* data, const std::string& Name, const std::string& LocalPath,
                            const std::string& LockedBy, std::uint32_t ID, std::uint32_t ParentID,
                            std::uint32_t AncestorID, std::int32_t Modified,
                            std::int32_t Timestamp, std::int32_t CompressedSize,
                            std::int32_t RevisionCount, std::int32_t ShareCount,
                            std::int32_t Status, bool IsVirtual, bool Frozen);
// Pumps messages on each call. The answer is false when Aborted was already set on entry, yet the
// revision is added to FileRevisions in either case, so the list may hold entries delivered after
// an abort request.
bool MyVcsEnumRevisionsCallback(void* data, const std::string& Name, const std::string& Author,
                                const std::string& Comments, const std::string& LockedBy,
                                std::uint32_t ID, std::uint32_t ParentID, std::int32_t Modified,
                                std::int32_t Timestamp, std::int32_t CompressedSize,
                                std::int32_t OriginalSize, std::int32_t CRC,
                                std::int32_t VerCount, std::int32_t PromoCount);
// Follows the same rule as the revisions callback: the answer reflects Aborted as it was on entry,
// and the label is added whatever the answer. The labels arrive unsorted and are left that way.
bool MyVcsEnumLabelsCallback(void* data, std::int32_t LabelType, const std::string& Name,
                             const std::string& Comments, std::uint32_t ID,
                             std::int32_t Timestamp);
