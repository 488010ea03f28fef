/*
 * Carries out the file operations through wide-character Win32 calls: UTF-8 paths are widened on
 * the way in, names are narrowed on the way out, and a failed call becomes an exception carrying
 * the system's text. Open files are kept as integers that hold a HANDLE, with -1, the value of
 * INVALID_HANDLE_VALUE, for none. Outputs are opened unshared, inputs and mappings shared with
 * readers only, so a file being written cannot be read here at the same time. Directory listing
 * and recursive deletion both rest on one search loop, and a private folder is emptied and removed
 * by repeating that deletion while something holds an entry.
 */
#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>

#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Retrying.h"
#include "platform/Text.h"
#include "platform/Win32.h"
#include "platform/WriteQueue.h"

namespace platform {
namespace {

// Takes the error code as an argument, so that the caller reads GetLastError() straight after the
// failed call, before building the message can change it.
[[noreturn]] void Fail(const char* what, const std::string& path, DWORD error) {
  throw FileError(std::string("cannot ") + what + " '" + path + "': " + win32::ErrorText(error));
}

// A write that failed; to standard output or a pipe, a closed pipe means that its reader has
// gone away.
[[noreturn]] void FailWrite(const std::string& path, bool stream, DWORD error) {
  // Here `path` is a display name such as "standard output", hence no quotes and no word "file" in
  // the message.
  if (stream) {
    // A pipe whose reader has closed its end can report either code, depending on the state the
    // pipe is in.
    const bool gone = error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE;
    throw WriteError(std::string("cannot write to ") + path + ": " +
                     (gone ? "the program reading it has gone away (" : "(") +
                     win32::ErrorText(error) + ")");
  }
  throw WriteError("cannot write file '" + path + "': " + win32::ErrorText(error));
}

// Adds a backslash only where one is needed: "C:\" and "a" give "C:\a", "C:\tmp" and "a" give
// "C:\tmp\a". An empty `dir` gives the bare name.
std::wstring JoinWide(const std::wstring& dir, const wchar_t* name) {
  std::wstring path = dir;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  return path + name;
}

// A round trip through the code page: a character that it lacks does not come back as itself, so
// the comparison fails.
bool SurvivesAnsi(const std::string& path) { return AnsiToUtf8(Utf8ToAnsi(path)) == path; }

// The short (8.3) form of an existing path; empty when the system has none to give.
std::string ShortPath(const std::wstring& path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    // The result means two things: on success the length without the terminating zero, with too
    // small a buffer the size needed with it. Hence the strict comparison below: a short path of
    // 300 characters first returns 301 against a buffer of 260, then 300 against one of 301, which
    // is accepted.
    const DWORD length =
        GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    if (length < buffer.size()) return win32::Narrow(std::wstring_view(buffer.data(), length));
    buffer.resize(length);  // the size needed, with the terminating zero
  }
}

// Owns a search handle, which has to be closed with FindClose and not CloseHandle. It is closed
// too when a visitor throws in the middle of a listing.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool IsDotOrDotDot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Calls `visit` for every entry of `dir` but "." and ".."; returns 0 or the error.
template <typename Visit>
DWORD ForEachEntry(const std::wstring& dir, Visit visit) {
  // One buffer serves the whole search and is overwritten by each step, so a visitor must copy
  // what it wants to keep.
  WIN32_FIND_DATAW data;
  FindHandle find(FindFirstFileW(JoinWide(dir, L"*").c_str(), &data));
  if (find.Get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Nothing matched: the root of an empty drive has not even "." to offer. That is an empty
    // directory, not a failure.
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
  }
  // FindFirstFileW has already delivered the first entry, so it is visited before the next one is
  // asked for.
  do {
    if (!IsDotOrDotDot(data.cFileName)) visit(data);
  } while (FindNextFileW(find.Get(), &data));
  // The loop ends the same way at the last entry and on a failure; only the error code tells them
  // apart. It is read before `find` is destroyed, since FindClose could change it.
  const DWORD error = GetLastError();
  return error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
}

// Deletes everything inside `dir`. Junctions and symbolic links are removed as links,
// so nothing outside is ever reached. Returns 0 or the first error.
DWORD RemoveContents(const std::wstring& dir) {
  DWORD firstError = ERROR_SUCCESS;
  // Keeps the first error only. When a file cannot be deleted, removing its folder then fails as
  // "not empty", and the file's error is the one worth reporting.
  auto note = [&firstError](DWORD error) {
    if (firstError == ERROR_SUCCESS) firstError = error;
  };
  // The listing is completed before anything is deleted, so the search handle on `dir` is closed
  // by then and the deletions do not disturb the search.
  std::vector<std::pair<std::wstring, DWORD>> entries;
  if (DWORD error = ForEachEntry(dir,
                                 [&entries](const WIN32_FIND_DATAW& data) {
                                   entries.emplace_back(data.cFileName, data.dwFileAttributes);
                                 });
      error != ERROR_SUCCESS) {
    note(error);
  }
  for (const auto& [name, attributes] : entries) {
    const std::wstring path = JoinWide(dir, name.c_str());
    // Windows refuses to delete a read-only entry. A failure to clear the attribute is not noted
    // here, as the deletion below reports what matters.
    if (attributes & FILE_ATTRIBUTE_READONLY)
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A directory that is a reparse point is not descended into; RemoveDirectoryW then takes
      // away the link and leaves its target alone.
      if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (DWORD error = RemoveContents(path); error != ERROR_SUCCESS) note(error);
      }
      if (!RemoveDirectoryW(path.c_str())) note(GetLastError());
    } else if (!DeleteFileW(path.c_str())) {
      note(GetLastError());
    }
  }
  return firstError;
}

// Runs `attempt` under the shared retry rule, with Sleep as the wait. The attempt returns 0 or a
// Win32 error and may run several times, so it must cope with what an earlier run has already
// deleted.
template <typename Attempt>
DWORD Retrying(Attempt attempt) {
  return RetryWhileHeld(attempt, [](long ms) { Sleep(static_cast<DWORD>(ms)); });
}

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Widen(path).c_str());
  // Attributes that cannot be read, whether the path is missing or access is denied, count as "no
  // such file".
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileStamp StampOfFile(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(win32::Widen(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return {};
  }
  // Widened before the shift, because shifting a 32-bit DWORD by 32 is undefined. High 1 and low 5
  // give 4294967301.
  auto join = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
  return {true, join(data.nFileSizeHigh, data.nFileSizeLow),
          static_cast<std::int64_t>(
              join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime))};
}

std::vector<std::string> ListDirectory(const std::string& dir) {
  std::vector<std::string> names;
  // Checked before the search, so that a missing path or a plain file gets a clear error instead
  // of whatever the search makes of "path\*".
  const DWORD attributes = GetFileAttributesW(win32::Widen(dir).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Fail("list directory", dir, GetLastError());
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) Fail("list directory", dir, ERROR_DIRECTORY);
  DWORD error = ForEachEntry(win32::Widen(dir), [&names](const WIN32_FIND_DATAW& data) {
    names.push_back(win32::Narrow(data.cFileName));
  });
  if (error != ERROR_SUCCESS) Fail("list directory", dir, error);
  // The order in which the system lists names depends on the file system. This sorts by the bytes
  // of the UTF-8 name, so "B" comes before "a".
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<DirectoryEntry> ListDirectoryEntries(const std::string& dir) {
  std::vector<DirectoryEntry> entries;
  const DWORD attributes = GetFileAttributesW(win32::Widen(dir).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Fail("list directory", dir, GetLastError());
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) Fail("list directory", dir, ERROR_DIRECTORY);
  // The search data already holds the attributes, so no entry is looked up again. A link to a
  // directory carries the directory attribute and is listed as one.
  DWORD error = ForEachEntry(win32::Widen(dir), [&entries](const WIN32_FIND_DATAW& data) {
    entries.push_back(
        {win32::Narrow(data.cFileName), !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)});
  });
  if (error != ERROR_SUCCESS) Fail("list directory", dir, error);
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

PathKind KindOfPath(const std::string& path) {
  const std::wstring wide = win32::Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return PathKind::Folder;
  }
  // Devices (NUL, CON, COM1) and pipes tell themselves apart only through an open handle; one
  // without access rights is granted even where another program denies sharing.
  HANDLE handle =
      CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // Something that has attributes but cannot be opened is taken for a file, so that the caller's
  // own attempt to open it reports the real reason.
  if (handle == INVALID_HANDLE_VALUE) {
    return attributes == INVALID_FILE_ATTRIBUTES ? PathKind::None : PathKind::File;
  }
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  return type == FILE_TYPE_DISK ? PathKind::File : PathKind::Other;
}

bool DeleteFileForced(const std::string& path, std::string& error) {
  const std::wstring wide = win32::Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // DeleteFileW refuses a read-only file, so the attribute has to go before the attempt.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  if (!DeleteFileW(wide.c_str())) {
    error = win32::LastErrorText();
    return false;
  }
  return true;
}

void RenameOver(const std::string& from, const std::string& to) {
  // MOVEFILE_COPY_ALLOWED is left out on purpose of the one-step promise: a move to another volume
  // fails instead of turning into a copy that readers could see half done. Write-through makes the
  // call return only once the move is on disk.
  if (!MoveFileExW(win32::Widen(from).c_str(), win32::Widen(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Fail("replace file", to, GetLastError());
  }
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
  // The share mode of 0 keeps others out while the file is open. It also protects a file that
  // another run holds: the open fails with a sharing violation before CREATE_ALWAYS could empty
  // it.
  HANDLE file = CreateFileW(win32::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("open file", path_, GetLastError());
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

OutputFile::OutputFile(const std::string& path, Continue) : path_(path) {
  switch (KindOfPath(path)) {
    case PathKind::Folder:
      throw FileError("cannot continue file '" + path_ +
                      "': it is a folder, which cannot be read back and cut");
    case PathKind::Other:
      throw FileError("cannot continue file '" + path_ +
                      "': it is a device or a pipe, which cannot be read back and cut");
    // A missing file goes on to the open below, which fails with the system's own reason.
    case PathKind::None:
    case PathKind::File:
      break;
  }
  // OPEN_EXISTING leaves the contents alone and the file pointer at 0, so CutAt() has to come
  // before the first Write(), which would otherwise overwrite the beginning. Read access is what
  // ReadAt() needs.
  HANDLE file = CreateFileW(win32::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("open file", path_, GetLastError());
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

OutputFile::OutputFile(const std::string& path, NewOnly) : path_(path) {
  // CREATE_NEW tests for the name and creates the file in one step, so no other program can slip
  // in between.
  HANDLE file = CreateFileW(win32::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      throw FileExistsError("cannot create file '" + path_ + "': " + win32::ErrorText(error));
    }
    Fail("create file", path_, error);
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

OutputFile::OutputFile(StandardOutput, const PipeTuning& pipe)
    : path_(kStandardOutputName), owned_(false) {
  // Written with WriteFile, so the C runtime's text mode never turns LF into CR LF.
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // GetStdHandle gives null when the process has no standard output at all, and
  // INVALID_HANDLE_VALUE when the call fails.
  if (out == INVALID_HANDLE_VALUE || out == nullptr || StandardStreamWasClosed(1)) {
    throw WriteError(std::string("cannot write to ") + kStandardOutputName + ": it is not open");
  }
  handle_ = reinterpret_cast<std::intptr_t>(out);
  // Only a pipe gets a queue; a file or a console is written directly on the caller's thread.
  if (GetFileType(out) == FILE_TYPE_PIPE) {
    pipe_ = true;
    StartQueue(pipe);
  }
}

OutputFile::OutputFile(std::intptr_t handle, const std::string& name, Pipe, const PipeTuning& pipe)
    : path_(name), handle_(handle), pipe_(true) {
  // The pipe's size is chosen where it is made (CreatePipe).
  try {
    // When this throws, the object was never completed and its destructor does not run, so the
    // handle taken over must be closed here.
    StartQueue(pipe);
  } catch (...) {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    throw;
  }
}

// The queue goes first, because its writes use the handle that is closed next. With handle_ back
// at -1, a second call does nothing.
void OutputFile::CloseQuietly() noexcept {
  queue_.reset();  // what was handed over is written first, as far as it goes
  if (handle_ != -1 && owned_) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

// May write less than `size`; the caller goes on from the count returned. `size` must be at least
// 1, since a write of no bytes is treated as a failure.
std::size_t OutputFile::WriteSome(std::intptr_t handle, const std::string& path, bool owned,
                                  bool pipe, const char* data, std::size_t size) {
  // WriteFile counts in 32 bits: a size of 4 GiB would be cast to 0. At most 1 GiB goes out per
  // call, and the rest is left to the next one.
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  DWORD written = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(handle), data, chunk, &written, nullptr)) {
    FailWrite(path, !owned || pipe, GetLastError());
  }
  // Success without progress is reported as a full disk, so that a caller looping until all is
  // written cannot loop for ever.
  if (written == 0) FailWrite(path, !owned || pipe, ERROR_DISK_FULL);
  return written;
}

void OutputFile::CloseOwnHandle() {
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  // Cleared before closing: if the close fails and throws, the destructor does not close the same
  // handle again.
  handle_ = -1;
  if (!owned_) return;
  if (!::CloseHandle(file)) Fail("close file", path_, GetLastError());
}

std::uint64_t OutputFile::Size() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &size)) {
    Fail("take the size of file", path_, GetLastError());
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t OutputFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
  // The offset travels in the OVERLAPPED structure, in two halves: 5 GiB is OffsetHigh 1 and
  // Offset 0x40000000. On a handle opened for synchronous use the read still moves the file
  // pointer, which CutAt() sets anew.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), data, chunk, &got, &at)) {
    const DWORD error = GetLastError();
    // A positioned read at or past the end fails with this code instead of succeeding with no
    // bytes; it is turned into the 0 that callers expect.
    if (error == ERROR_HANDLE_EOF) return 0;
    Fail("read file", path_, error);
  }
  return got;
}

void OutputFile::CutAt(std::uint64_t keepBytes) {
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(keepBytes);
  // SetEndOfFile cuts wherever the file pointer stands, so the pointer is moved first. It stays
  // there, and the next Write() goes on from the cut.
  if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    Fail("cut file", path_, GetLastError());
  }
}

MappedFile::MappedFile(const std::string& path) {
  // Shared as an input file is: other readers welcome, no writer.
  win32::Handle file(CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) Fail("open file", path, GetLastError());
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) Fail("take the size of file", path, GetLastError());
  // An empty file has no mapping; one too large for the address space is read whole.
  if (size.QuadPart <= 0 ||
      static_cast<std::uint64_t>(size.QuadPart) > std::numeric_limits<std::size_t>::max()) {
    read_ = ReadWholeFile(path);
    return;
  }
  // The zero sizes mean the whole file. If this fails, `view` becomes null below and the file is
  // read into memory instead.
  win32::Handle mapping(CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  const void* view = mapping ? MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0) : nullptr;
  if (view == nullptr) {
    read_ = ReadWholeFile(path);
    return;
  }
  // The view keeps the file and the mapping open until it is unmapped.
  view_ = static_cast<const char*>(view);
  // Bytes() uses the view whenever view_ is set, and read_ otherwise; size_ belongs to the view
  // only.
  size_ = static_cast<std::size_t>(size.QuadPart);
}

void MappedFile::Unmap() noexcept {
  if (view_ != nullptr) UnmapViewOfFile(view_);
  view_ = nullptr;
  size_ = 0;
}

InputFile::InputFile(const std::string& path) : path_(path) {
  // Other readers at once are welcome (several client sessions read one repository); a
  // writer is not.
  HANDLE file = CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A file that an OutputFile still holds open ends up here, as that one shares nothing.
  if (file == INVALID_HANDLE_VALUE) Fail("open file", path_, GetLastError());
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

void InputFile::Release() noexcept {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

std::uint64_t InputFile::Size() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &size)) {
    Fail("take the size of file", path_, GetLastError());
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

// May return less than asked for, as at most 1 GiB is read per call; only 0 means the end.
std::size_t InputFile::Read(void* data, std::size_t size) {
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  DWORD count = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), data, chunk, &count, nullptr)) {
    Fail("read file", path_, GetLastError());
  }
  return count;
}

void InputFile::Seek(std::uint64_t offset) {
  LARGE_INTEGER position;
  // An offset past the end is accepted, and the next Read() returns 0. One of 2^63 or more turns
  // negative here and is refused by the system.
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), position, nullptr, FILE_BEGIN)) {
    Fail("seek in file", path_, GetLastError());
  }
}

PrivateFolder::PrivateFolder(const std::string& parent) {
  std::random_device random;
  // Two 32-bit draws fill the 64-bit seed. The process id keeps two processes apart even if their
  // random devices gave the same numbers.
  std::mt19937_64 generator((static_cast<std::uint64_t>(random()) << 32) ^ random() ^
                            GetCurrentProcessId());
  const std::string base =
      (!parent.empty() && (parent.back() == '\\' || parent.back() == '/')) ? parent : parent + "\\";
  for (int attempt = 0;; ++attempt) {
    char name[32];
    // Seven characters and 16 hex digits make 23, or 24 with the terminating zero, which fits the
    // buffer of 32.
    std::snprintf(name, sizeof name, "varnel-%016llx",
                  static_cast<unsigned long long>(generator()));
    std::string candidate = base + name;
    const std::wstring wide = win32::Widen(candidate);
    // Creation fails when the name is taken, so success proves that the folder is new and may
    // later be deleted with all it holds.
    if (CreateDirectoryW(wide.c_str(), nullptr)) {
      // The client takes the folder as ANSI text. Where the long path does not survive
      // that (a profile folder in letters of another script), its short form may.
      if (SurvivesAnsi(candidate)) {
        path_ = std::move(candidate);
        return;
      }
      // Can only be asked now: a short name exists once the folder does.
      std::string shortPath = ShortPath(wide);
      if (!shortPath.empty() && SurvivesAnsi(shortPath)) {
        path_ = std::move(shortPath);
        return;
      }
      // The constructor is about to throw, so no destructor will clean up the folder just made.
      RemoveDirectoryW(wide.c_str());
      throw FileError("cannot use the temporary directory '" + parent +
                      "': neither its path nor its short form can be written in the ANSI "
                      "code page, in which the client takes it");
    }
    const DWORD error = GetLastError();
    // Only a name already taken is worth another draw; any other error is final. After 101 names
    // in use it gives up as well.
    if (error != ERROR_ALREADY_EXISTS || attempt >= 100) Fail("create a folder in", parent, error);
  }
}

void PrivateFolder::Remove() {
  if (removeTried_) return;
  // Set before the work, so that a Remove() that throws is not repeated, with its waiting, by the
  // destructor.
  removeTried_ = true;
  const std::wstring wide = win32::Widen(path_);
  const DWORD error = Retrying([&wide] {
    const DWORD inside = RemoveContents(wide);
    // Whether the folder itself goes decides the outcome. An error noted inside no longer matters
    // once it is gone, and a folder that somebody else has removed counts as removed.
    if (RemoveDirectoryW(wide.c_str())) return static_cast<DWORD>(ERROR_SUCCESS);
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return static_cast<DWORD>(ERROR_SUCCESS);
    // What held the folder says more than "not empty".
    return inside != ERROR_SUCCESS ? inside : error;
  });
  if (error != ERROR_SUCCESS) Fail("remove folder", path_, error);
}

void PrivateFolder::Empty() {
  const std::wstring wide = win32::Widen(path_);
  // The folder itself stays and removeTried_ is untouched, so it can be filled again and is still
  // removed at the end.
  if (DWORD error = Retrying([&wide] { return RemoveContents(wide); }); error != ERROR_SUCCESS) {
    Fail("empty folder", path_, error);
  }
}

// Lists by path on each call; no folder handle is kept open in this build.
std::vector<DirectoryEntry> PrivateFolder::Entries() { return ListDirectoryEntries(path_); }

}  // namespace platform
