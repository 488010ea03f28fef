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

// The fields of each enumerated record, in the order in which the client passes them to an
// adapter, each with its kind: Text (narrow text in the ANSI code page), ID (unsigned 32-bit),
// Number (signed 32-bit), Time (a packed date and time in a signed 32-bit number), Flag (a
// byte, non-zero for true). The adapters' signatures below, the program's callbacks, the
// loader's records and level-2 lines are all made from these lists.
// clang-format off
#define TC_FOLDER_FIELDS(X) \
  X(Text, Name)             \
  X(Text, TCPath)           \
  X(Text, LocalFolder)      \
  X(ID, ID)                 \
  X(ID, ParentID)           \
  X(Number, FolderCount)    \
  X(Number, FileCount)
#define TC_FILE_FIELDS(X)   \
  X(Text, Name)             \
  X(Text, LocalPath)        \
  X(Text, LockedBy)         \
  X(ID, ID)                 \
  X(ID, ParentID)           \
  X(ID, AncestorID)         \
  X(Number, Modified)       \
  X(Time, Timestamp)        \
  X(Number, CompressedSize) \
  X(Number, RevisionCount)  \
  X(Number, ShareCount)     \
  X(Number, Status)         \
  X(Flag, IsVirtual)        \
  X(Flag, Frozen)
#define TC_REVISION_FIELDS(X) \
  X(Text, Name)               \
  X(Text, Author)             \
  X(Text, Comments)           \
  X(Text, LockedBy)           \
  X(ID, ID)                   \
  X(ID, ParentID)             \
  X(Number, Modified)         \
  X(Time, Timestamp)          \
  X(Number, CompressedSize)   \
  X(Number, OriginalSize)     \
  X(Number, CRC)              \
  X(Number, VerCount)         \
  X(Number, PromoCount)
#define TC_LABEL_FIELDS(X) \
  X(Number, LabelType)     \
  X(Text, Name)            \
  X(Text, Comments)        \
  X(ID, ID)                \
  X(Time, Timestamp)
// clang-format on

// The client's type of each kind.
typedef const char* TCAbiText;
typedef std::uint32_t TCAbiID;
typedef std::int32_t TCAbiNumber;
typedef std::int32_t TCAbiTime;
typedef std::uint8_t TCAbiFlag;

// ", type name": an adapter's parameter for one field.
#define TC_ABI_PARAMETER(kind, name) , TCAbi##kind name

// An adapter gets the program's callback and user data, then the item's fields.
typedef std::uint8_t(TC_STDCALL* TCEnumFoldersAdapter)(
    void* callback, void* userData TC_FOLDER_FIELDS(TC_ABI_PARAMETER));
typedef std::uint8_t(TC_STDCALL* TCEnumFilesAdapter)(
    void* callback, void* userData TC_FILE_FIELDS(TC_ABI_PARAMETER));
typedef std::uint8_t(TC_STDCALL* TCEnumRevisionsAdapter)(
    void* callback, void* userData TC_REVISION_FIELDS(TC_ABI_PARAMETER));
typedef std::uint8_t(TC_STDCALL* TCEnumLabelsAdapter)(
    void* callback, void* userData TC_LABEL_FIELDS(TC_ABI_PARAMETER));

// Entry points of GPVMain.Dll.
typedef std::int32_t(TC_STDCALL* TCVcsInitializeFn)(std::int32_t, std::int32_t, std::int32_t);
// The three texts are UTF-16; the name buffer holds 1024 bytes.
typedef std::uint8_t(TC_STDCALL* TCBrowseFolderFn)(const char16_t* caption, const char16_t* prompt,
                                                   const char16_t* third, std::uint16_t value,
                                                   std::uint32_t* id, char* name,
                                                   std::uint8_t flag);
typedef std::int32_t(TC_STDCALL* TCVcsCurrentUserNameFn)(char* buffer);                 // 255 bytes
typedef std::int32_t(TC_STDCALL* TCVcsCurrentConnectionFn)(char* buffer);               // 255 bytes
typedef std::int32_t(TC_STDCALL* TCVcsGetViewsFn)(char* buffer, std::int32_t* index);   // 65536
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
static_assert(sizeof(TTCCheckOutInfo) == 32,
              "the check-out record is 32 bytes on the client's ABI");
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
