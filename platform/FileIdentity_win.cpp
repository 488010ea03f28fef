#include <optional>
#include <string>
#include <vector>

#include "platform/FileIdentity.h"
#include "platform/Win32.h"

namespace platform {

namespace {

std::wstring FullPath(const std::wstring& path) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return path;  // no path the system can resolve: compared as given
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(length);
  }
}

// An existing file's identity: its volume and its index on it.
struct FileId {
  DWORD volume;
  DWORD indexHigh;
  DWORD indexLow;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOf(const std::wstring& path) {
  // No access asked and every sharing allowed: a file that another program holds open
  // can still be looked at. Folders open only with backup semantics.
  win32::Handle file(CreateFileW(path.c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
  return win32::Narrow(FullPath(win32::Widen(path)));
}

bool SameFile(const std::string& a, const std::string& b) {
  const std::wstring fullA = FullPath(win32::Widen(a));
  const std::wstring fullB = FullPath(win32::Widen(b));
  if (EqualIgnoringCase(fullA, fullB)) return true;
  const std::optional<FileId> idA = IdOf(fullA);
  const std::optional<FileId> idB = IdOf(fullB);
  if (idA || idB) return idA == idB;
  // Neither exists yet: one name in one folder is still one file once made.
  const std::size_t slashA = fullA.find_last_of(L"\\/");
  const std::size_t slashB = fullB.find_last_of(L"\\/");
  if (slashA == std::wstring::npos || slashB == std::wstring::npos ||
      !EqualIgnoringCase(fullA.substr(slashA + 1), fullB.substr(slashB + 1))) {
    return false;
  }
  const std::optional<FileId> folderA = IdOf(fullA.substr(0, slashA + 1));
  const std::optional<FileId> folderB = IdOf(fullB.substr(0, slashB + 1));
  return folderA && folderA == folderB;
}

}  // namespace platform
