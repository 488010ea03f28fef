// The binary interface between Varnel and the client libraries: the check-out record, the
// adapters' and the twelve entry points' signatures. The stand-in client includes this too.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define TC_STDCALL __stdcall
#else
#define TC_STDCALL
#endif

extern "C" {

// Texts are zero-terminated narrow text in the system ANSI code page.
struct TTCCheckOutInfo {
  char* Comments;   // 65536 bytes; may be filled by the client
  char* Extra;      // 65536 bytes; may be filled by the client
  char* Revision;   // 255 bytes; the name of the revision to check out
  char* LocalPath;  // 512 bytes; the folder to check out into
  std::uint32_t VersionID;
  std::uint32_t AssignVersionID;
  std::uint8_t Overwrite;
  std::uint8_t Lock;
  std::uint8_t Padding[2];
  std::uint32_t Flags;
};

typedef std::uint8_t(TC_STDCALL* TCEnumFoldersAdapter)(void* callback, void* userData,
                                                       const char* Name, const char* TCPath,
                                                       const char* LocalFolder, std::uint32_t ID,
                                                       std::uint32_t ParentID,
                                                       std::int32_t FolderCount,
                                                       std::int32_t FileCount);
typedef std::uint8_t(TC_STDCALL* TCEnumFilesAdapter)(
    void* callback, void* userData, const char* Name, const char* LocalPath, const char* LockedBy,
    std::uint32_t ID, std::uint32_t ParentID, std::uint32_t AncestorID, std::int32_t Modified,
    std::int32_t Timestamp, std::int32_t CompressedSize, std::int32_t RevisionCount,
    std::int32_t ShareCount, std::int32_t Status, std::uint8_t IsVirtual, std::uint8_t Frozen);
typedef std::uint8_t(TC_STDCALL* TCEnumRevisionsAdapter)(
    void* callback, void* userData, const char* Name, const char* Author, const char* Comments,
    const char* LockedBy, std::uint32_t ID, std::uint32_t ParentID, std::int32_t Modified,
    std::int32_t Timestamp, std::int32_t CompressedSize, std::int32_t OriginalSize,
    std::int32_t CRC, std::int32_t VerCount, std::int32_t PromoCount);
typedef std::uint8_t(TC_STDCALL* TCEnumLabelsAdapter)(void* callback, void* userData,
                                                      std::int32_t LabelType, const char* Name,
                                                      const char* Comments, std::uint32_t ID,
                                                      std::int32_t Timestamp);

// Entry points of GPVMain.Dll.
typedef std::int32_t(TC_STDCALL* TCVcsInitializeFn)(std::int32_t, std::int32_t, std::int32_t);
// The three texts are UTF-16; the name buffer holds 1024 bytes.
typedef std::uint8_t(TC_STDCALL* TCBrowseFolderFn)(const char16_t* caption, const char16_t* prompt,
                                                   const char16_t* third, std::uint16_t value,
                                                   std::uint32_t* id, char* name,
                                                   std::uint8_t flag);
typedef std::int32_t(TC_STDCALL* TCVcsCurrentUserNameFn)(char* buffer);    // 255 bytes
typedef std::int32_t(TC_STDCALL* TCVcsCurrentConnectionFn)(char* buffer);  // 255 bytes
typedef std::int32_t(TC_STDCALL* TCVcsGetViewsFn)(char* buffer, std::int32_t* index);  // 65536
typedef std::int32_t(TC_STDCALL* TCVcsErrorStringFn)(std::int32_t code, char* buffer);  // 1024
typedef std::int32_t(TC_STDCALL* TCVcsReleaseFn)();

// Entry points of GPVCCore.Dll.
typedef std::int32_t(TC_STDCALL* TCDVcsEnumFoldersFn)(std::uint32_t root, void* callback,
                                                      void* userData, TCEnumFoldersAdapter adapter,
                                                      std::uint8_t flag);
typedef std::int32_t(TC_STDCALL* TCDVcsEnumFilesFn)(std::uint32_t root, void* callback,
                                                    void* userData, TCEnumFilesAdapter adapter,
                                                    std::uint8_t flag);
typedef std::int32_t(TC_STDCALL* TCDVcsEnumRevisionsFn)(std::uint32_t fileId, void* callback,
                                                        void* userData,
                                                        TCEnumRevisionsAdapter adapter);
typedef std::int32_t(TC_STDCALL* TCDVcsEnumLabelsFn)(std::int32_t, std::int32_t, std::int32_t,
                                                     void* callback, void* userData,
                                                     TCEnumLabelsAdapter adapter);
typedef std::int32_t(TC_STDCALL* TCDVcsCheckOutFileFn)(std::uint32_t fileId,
                                                       std::uint32_t* revisionId,
                                                       TTCCheckOutInfo* info);

}  // extern "C"

// Buffer sizes fixed by the interface, terminating zero included.
namespace tcabi {
constexpr int kBrowseNameSize = 1024;
constexpr int kUserNameSize = 255;
constexpr int kConnectionSize = 255;
constexpr int kViewsSize = 65536;
constexpr int kErrorStringSize = 1024;
constexpr int kCheckOutCommentsSize = 65536;
constexpr int kCheckOutExtraSize = 65536;
constexpr int kCheckOutRevisionSize = 255;
constexpr int kCheckOutLocalPathSize = 512;
}  // namespace tcabi

#if defined(_WIN32) && !defined(_WIN64)
#include <cstddef>
static_assert(sizeof(TTCCheckOutInfo) == 32, "the check-out record is 32 bytes on the client's ABI");
static_assert(offsetof(TTCCheckOutInfo, Comments) == 0);
static_assert(offsetof(TTCCheckOutInfo, Extra) == 4);
static_assert(offsetof(TTCCheckOutInfo, Revision) == 8);
static_assert(offsetof(TTCCheckOutInfo, LocalPath) == 12);
static_assert(offsetof(TTCCheckOutInfo, VersionID) == 16);
static_assert(offsetof(TTCCheckOutInfo, AssignVersionID) == 20);
static_assert(offsetof(TTCCheckOutInfo, Overwrite) == 24);
static_assert(offsetof(TTCCheckOutInfo, Lock) == 25);
static_assert(offsetof(TTCCheckOutInfo, Flags) == 28);
#endif
