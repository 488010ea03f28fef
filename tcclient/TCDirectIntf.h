// Binding, call wrappers and enumeration adapters of GPVCCore.Dll.
#pragma once

#include <cstdint>
#include <string>

#include "tcclient/TCAbi.h"

// The program's enumeration callbacks. Texts arrive as UTF-8, owned by the adapter for the
// duration of the call. True asks the client for more items, false asks it to stop.
using TVcsEnumFoldersCallback = bool (*)(void* data, const std::string& Name,
                                         const std::string& TCPath,
                                         const std::string& LocalFolder, std::uint32_t ID,
                                         std::uint32_t ParentID, std::int32_t FolderCount,
                                         std::int32_t FileCount);
using TVcsEnumFilesCallback = bool (*)(void* data, const std::string& Name,
                                       const std::string& LocalPath, const std::string& LockedBy,
                                       std::uint32_t ID, std::uint32_t ParentID,
                                       std::uint32_t AncestorID, std::int32_t Modified,
                                       std::int32_t Timestamp, std::int32_t CompressedSize,
                                       std::int32_t RevisionCount, std::int32_t ShareCount,
                                       std::int32_t Status, bool IsVirtual, bool Frozen);
using TVcsEnumRevisionsCallback = bool (*)(void* data, const std::string& Name,
                                           const std::string& Author,
                                           const std::string& Comments,
                                           const std::string& LockedBy, std::uint32_t ID,
                                           std::uint32_t ParentID, std::int32_t Modified,
                                           std::int32_t Timestamp, std::int32_t CompressedSize,
                                           std::int32_t OriginalSize, std::int32_t CRC,
                                           std::int32_t VerCount, std::int32_t PromoCount);
using TVcsEnumLabelsCallback = bool (*)(void* data, std::int32_t LabelType,
                                        const std::string& Name, const std::string& Comments,
                                        std::uint32_t ID, std::int32_t Timestamp);

// Makes sure GPVCCore.Dll is loaded and bound. Throws EGpvCannotLocateClient, or
// std::runtime_error "Error Loading TC Interface".
void LoadTCDirectInterface();
void UnloadTCDirectInterface();
// Unloads and forgets the installation folder too, as at program end.
void ResetTCDirectInterface();

std::int32_t VcsCheckOutFile(std::uint32_t fileId, std::uint32_t* revisionId,
                             TTCCheckOutInfo* info);
std::int32_t VcsEnumFolders(std::uint32_t rootId, TVcsEnumFoldersCallback callback, void* data,
                            bool flag);
std::int32_t VcsEnumFiles(std::uint32_t rootId, TVcsEnumFilesCallback callback, void* data,
                          bool flag);
std::int32_t VcsEnumRevisions(std::uint32_t fileId, TVcsEnumRevisionsCallback callback,
                              void* data);
std::int32_t VcsEnumLabels(std::int32_t a, std::int32_t b, std::int32_t c,
                           TVcsEnumLabelsCallback callback, void* data);

// The adapters that the client calls; exposed for tests.
extern "C" {
std::uint8_t TC_STDCALL EnumFoldersAdapter(void* callback, void* userData, const char* Name,
                                           const char* TCPath, const char* LocalFolder,
                                           std::uint32_t ID, std::uint32_t ParentID,
                                           std::int32_t FolderCount, std::int32_t FileCount);
std::uint8_t TC_STDCALL EnumFilesAdapter(void* callback, void* userData, const char* Name,
                                         const char* LocalPath, const char* LockedBy,
                                         std::uint32_t ID, std::uint32_t ParentID,
                                         std::uint32_t AncestorID, std::int32_t Modified,
                                         std::int32_t Timestamp, std::int32_t CompressedSize,
                                         std::int32_t RevisionCount, std::int32_t ShareCount,
                                         std::int32_t Status, std::uint8_t IsVirtual,
                                         std::uint8_t Frozen);
std::uint8_t TC_STDCALL EnumRevisionsAdapter(void* callback, void* userData, const char* Name,
                                             const char* Author, const char* Comments,
                                             const char* LockedBy, std::uint32_t ID,
                                             std::uint32_t ParentID, std::int32_t Modified,
                                             std::int32_t Timestamp, std::int32_t CompressedSize,
                                             std::int32_t OriginalSize, std::int32_t CRC,
                                             std::int32_t VerCount, std::int32_t PromoCount);
std::uint8_t TC_STDCALL EnumLabelsAdapter(void* callback, void* userData, std::int32_t LabelType,
                                          const char* Name, const char* Comments,
                                          std::uint32_t ID, std::int32_t Timestamp);
}
