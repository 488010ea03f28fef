// Binding, call wrappers and enumeration adapters of GPVCCore.Dll.
#pragma once

#include <cstdint>
#include <string>

#include "tcclient/TCAbi.h"

// The program's type of each kind of field (TCAbi.h): texts as UTF-8, flags as bool. A packed
// time stays the client's number here; the model gives it its own type.
using TVcsText = const std::string&;
using TVcsID = std::uint32_t;
using TVcsNumber = std::int32_t;
using TVcsTime = std::int32_t;
using TVcsFlag = bool;

// ", type name": a callback's parameter for one field.
#define VARNEL_CALLBACK_PARAMETER(kind, name) , TVcs##kind name

// The program's enumeration callbacks: `data`, then the item's fields. Texts arrive as UTF-8,
// owned by the adapter for the duration of the call. True asks the client for more items,
// false asks it to stop.
using TVcsEnumFoldersCallback = bool (*)(void* data TC_FOLDER_FIELDS(VARNEL_CALLBACK_PARAMETER));
using TVcsEnumFilesCallback = bool (*)(void* data TC_FILE_FIELDS(VARNEL_CALLBACK_PARAMETER));
using TVcsEnumRevisionsCallback =
    bool (*)(void* data TC_REVISION_FIELDS(VARNEL_CALLBACK_PARAMETER));
using TVcsEnumLabelsCallback = bool (*)(void* data TC_LABEL_FIELDS(VARNEL_CALLBACK_PARAMETER));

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
std::int32_t VcsEnumRevisions(std::uint32_t fileId, TVcsEnumRevisionsCallback callback, void* data);
std::int32_t VcsEnumLabels(std::int32_t a, std::int32_t b, std::int32_t c,
                           TVcsEnumLabelsCallback callback, void* data);

// The adapters that the client calls; exposed for tests.
extern "C" {
std::uint8_t TC_STDCALL EnumFoldersAdapter(void* callback,
                                           void* userData TC_FOLDER_FIELDS(TC_ABI_PARAMETER));
std::uint8_t TC_STDCALL EnumFilesAdapter(void* callback,
                                         void* userData TC_FILE_FIELDS(TC_ABI_PARAMETER));
std::uint8_t TC_STDCALL EnumRevisionsAdapter(void* callback,
                                             void* userData TC_REVISION_FIELDS(TC_ABI_PARAMETER));
std::uint8_t TC_STDCALL EnumLabelsAdapter(void* callback,
                                          void* userData TC_LABEL_FIELDS(TC_ABI_PARAMETER));
}
