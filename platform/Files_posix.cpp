#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Retrying.h"
#include "platform/Text.h"
#include "platform/WriteQueue.h"

namespace platform {
namespace {

std::string Reason(int error) { return std::system_category().message(error); }

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
  throw FileError(std::string("cannot ") + what + " '" + path + "': " + Reason(error));
}

// A write that failed; to standard output or a pipe, EPIPE means that its reader has gone away.
[[noreturn]] void FailWrite(const std::string& path, bool stream, int error) {
  if (stream) {
    throw WriteError(std::string("cannot write to ") + path + ": " +
                     (error == EPIPE ? "the program reading it has gone away (" : "(") +
                     Reason(error) + ")");
  }
  throw WriteError("cannot write file '" + path + "': " + Reason(error));
}

// Owns one descriptor and closes it on every way out of a scope, a throw included. A negative
// number, as a failed open returns, is held and not closed, so callers may wrap first and test
// after. Release gives the descriptor up and leaves -1, so the destructor then does nothing.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

class DirectoryStream {
 public:
  explicit DirectoryStream(DIR* dir) : dir_(dir) {}
  ~DirectoryStream() {
    if (dir_ != nullptr) closedir(dir_);
  }
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;
  DIR* Get() const { return dir_; }

 private:
  DIR* dir_;
};

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Names in `dir` (an open directory descriptor, which stays open), "." and ".." left out.
std::vector<std::string> EntriesOf(int dirFd, int& error) {
  std::vector<std::string> names;
  error = 0;
  // closedir would close the caller's descriptor, so the stream gets a duplicate. Both share one
  // read position, which is why rewinddir follows: without it a second listing, as in a retry,
  // would start at the end and find nothing.
  int copy = dup(dirFd);
  if (copy < 0) {
    error = errno;
    return names;
  }
  DirectoryStream dir(fdopendir(copy));
  if (dir.Get() == nullptr) {
    error = errno;
    close(copy);
    return names;
  }
  rewinddir(dir.Get());
  for (;;) {
    // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    dirent* entry = readdir(dir.Get());
    if (entry == nullptr) {
      error = errno;
      break;
    }
    if (!IsDotOrDotDot(entry->d_name)) names.emplace_back(entry->d_name);
  }
  return names;
}

// Deletes everything inside the directory open as `dirFd`. Symbolic links are removed
// as links: nothing outside is ever reached. Returns 0 or the first error.
int RemoveContents(int dirFd) {
  int firstError = 0;
  auto note = [&firstError](int error) {
    if (firstError == 0) firstError = error;
  };
  int error = 0;
  // The whole list is taken before anything is deleted, so that deleting does not disturb the
  // reading of the directory. After an error the names already read are still worked through.
  std::vector<std::string> names = EntriesOf(dirFd, error);
  if (error != 0) note(error);
  for (const std::string& name : names) {
    struct stat info {};
    if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry that has vanished meanwhile is what was wanted, so ENOENT is no error here or at
      // the deletions below.
      if (errno != ENOENT) note(errno);
      continue;
    }
    if (!S_ISDIR(info.st_mode)) {
      if (unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) note(errno);
      continue;
    }
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(dirFd, name.c_str(), flags);
    // A folder its owner may not read cannot be opened; the owner's three rights are added and the
    // open is tried once more. Mode 0300 becomes 0700, and 0055 becomes 0755.
    if (fd < 0 && errno == EACCES) {
      fchmodat(dirFd, name.c_str(), (info.st_mode & 07777) | S_IRWXU, 0);
      fd = openat(dirFd, name.c_str(), flags);
    }
    if (fd < 0) {
      note(errno);
      continue;
    }
    Descriptor sub(fd);
    // Reading was allowed, but deleting inside also needs write and search rights: mode 0555
    // becomes 0755.
    if ((info.st_mode & S_IRWXU) != S_IRWXU) fchmod(fd, (info.st_mode & 07777) | S_IRWXU);
    if (int subError = RemoveContents(fd); subError != 0) note(subError);
    if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) note(errno);
  }
  return firstError;
}

template <typename Attempt>
int Retrying(Attempt attempt) {
  return RetryWhileHeld(attempt, [](long ms) { usleep(static_cast<useconds_t>(ms * 1000)); });
}

// Adds a listed entry but "." and ".."; a kind the listing leaves open is looked up.
void AddEntry(std::vector<DirectoryEntry>& entries, int dirFd, const char* name,
              unsigned char type) {
  if (IsDotOrDotDot(name)) return;
  bool isFile = type != DT_DIR;
  // Flag 0 follows a link: one to a folder counts as a folder, and a broken one, whose lookup
  // fails, as no file.
  if (type == DT_UNKNOWN || type == DT_LNK) {
    struct stat info {};
    isFile = fstatat(dirFd, name, &info, 0) == 0 && !S_ISDIR(info.st_mode);
  }
  entries.push_back({name, isFile});
}

void SortByName(std::vector<DirectoryEntry>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
}

#if defined(__linux__)
// The entries of the directory open as `dirFd`, read from its start straight from the
// descriptor: opendir() would look at the folder once more, and this runs once per check-out.
std::vector<DirectoryEntry> EntriesFrom(int dirFd, const std::string& dir) {
  std::vector<DirectoryEntry> entries;
  // The descriptor of a PrivateFolder stays open between calls, and its read position is at the
  // end after a listing; without the seek the next one would be empty.
  if (lseek(dirFd, 0, SEEK_SET) < 0) Fail("list directory", dir, errno);
  alignas(dirent64) char buffer[16384];
  for (;;) {
    const ssize_t got = getdents64(dirFd, buffer, sizeof buffer);
    if (got < 0) Fail("list directory", dir, errno);
    if (got == 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      AddEntry(entries, dirFd, entry->d_name, entry->d_type);
      at += entry->d_reclen;
    }
  }
  SortByName(entries);
  return entries;
}
#endif

// open() that is not put off by a signal: -1 with errno set on failure.
int OpenFile(const std::string& path, int flags) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// O_NOFOLLOW makes this fail if a link stands in the folder's place, so that emptying does not go
// through it to another folder.
int OpenDirectory(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The exclusive lock stands for the Windows build's denied sharing. A file system that keeps
// no locks (ENOLCK, EOPNOTSUPP) is written as before, unguarded.
void LockForWriting(int fd, const std::string& path) {
  // LOCK_NB refuses at once instead of waiting for the other program. The lock belongs to the open
  // file and goes when its descriptor is closed, so nothing here has to unlock it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    throw FileError("cannot open file '" + path +
                    "': another program holds a lock on it and may be writing it");
  }
}

void RefuseAllButARegularFile(const struct stat& info, const std::string& path) {
  if (S_ISREG(info.st_mode)) return;
  const char* kind = S_ISDIR(info.st_mode)                            ? "a folder"
                     : S_ISFIFO(info.st_mode)                         ? "a named pipe"
                     : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                                                                      : "not a regular file";
  throw FileError("cannot continue file '" + path + "': it is " + kind +
                  ", which cannot be read back and cut");
}

// One write to a pipe with SIGPIPE held back on this thread, so that a reader that has gone away
// fails it with EPIPE instead of ending the program, whatever the program does with the
// signal. The signal that the write raised (even a write that went through in part) is taken
// back before it is let through.
ssize_t WriteToPipe(int fd, const char* data, std::size_t size) {
  sigset_t pipeSignal, before, pending;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t written = write(fd, data, size);
  const int error = errno;
  if (!wasPending && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
    const timespec now{};
    while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return written;
}

// Linux lets any user's pipe grow to /proc/sys/fs/pipe-max-size (1 MiB by default) while the
// user's pipes stay under a soft limit in all; a size refused is tried again halved, and at
// worst the pipe stays as it is.
void GrowPipe(int fd) {
#ifdef F_SETPIPE_SZ
  long wanted = 1L << 20;
  if (std::FILE* limit = std::fopen("/proc/sys/fs/pipe-max-size", "re")) {
    long value = 0;
    if (std::fscanf(limit, "%ld", &value) == 1 && value > 0) wanted = value;
    std::fclose(limit);
  }
  wanted = std::min(wanted, 16L << 20);  // enough to overlap; more only holds kernel memory
  const int current = fcntl(fd, F_GETPIPE_SZ);
  for (long size = wanted; size > current && size >= 65536; size /= 2) {
    if (fcntl(fd, F_SETPIPE_SZ, static_cast<int>(size)) >= 0) return;
  }
#else
  (void)fd;
#endif
}

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

}  // namespace

// Any failure of stat gives None, so a path in a folder that may not be searched looks the same as
// a missing one.
PathKind KindOfPath(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return PathKind::None;
  if (S_ISREG(info.st_mode)) return PathKind::File;
  return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FileStamp StampOfFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return {};
  // The time is in nanoseconds since 1970: 5 s and 7 ns give 5000000007. The seconds are widened
  // first, so that the product is taken in 64 bits.
  return {true, static_cast<std::uint64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::vector<std::string> ListDirectory(const std::string& dir) {
  Descriptor fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() < 0) Fail("list directory", dir, errno);
  int error = 0;
  std::vector<std::string> names = EntriesOf(fd.Get(), error);
  if (error != 0) Fail("list directory", dir, error);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<DirectoryEntry> ListDirectoryEntries(const std::string& dir) {
#if defined(__linux__)
  Descriptor fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() < 0) Fail("list directory", dir, errno);
  return EntriesFrom(fd.Get(), dir);
#else
  DirectoryStream stream(opendir(dir.c_str()));
  if (stream.Get() == nullptr) Fail("list directory", dir, errno);
  std::vector<DirectoryEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream.Get());
    if (entry == nullptr) {
      if (errno != 0) Fail("list directory", dir, errno);
      break;
    }
    AddEntry(entries, dirfd(stream.Get()), entry->d_name, entry->d_type);
  }
  SortByName(entries);
  return entries;
#endif
}

bool DeleteFileForced(const std::string& path, std::string& error) {
  // A file's own mode does not keep it from being unlinked here; only when unlinking fails
  // is its read-only mode taken off for a second try.
  if (unlink(path.c_str()) == 0) return true;
  struct stat info {};
  // lstat keeps a link apart from what it names, since chmod would follow it and change the
  // target's mode.
  if (lstat(path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode) && (info.st_mode & S_IWUSR) == 0) {
    chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR);
  }
  // The second try's reason is the one reported. A path with nothing there ends here too and gives
  // false.
  if (unlink(path.c_str()) != 0) {
    error = Reason(errno);
    return false;
  }
  return true;
}

void RenameOver(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) Fail("replace file", to, errno);
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
  // Emptied only once it is ours: a file that another run is writing stays as it is.
  const int fd = OpenFile(path, O_WRONLY | O_CREAT);
  if (fd < 0) Fail("open file", path_, errno);
  // If the constructor throws, ~OutputFile does not run, so the descriptor needs an owner of its
  // own until handle_ takes it at the end.
  Descriptor file(fd);
  struct stat info {};
  if (fstat(fd, &info) != 0) Fail("open file", path_, errno);
  // Devices and pipes are neither locked nor emptied: two programs may well write to one.
  if (S_ISREG(info.st_mode)) {
    LockForWriting(fd, path_);
    if (ftruncate(fd, 0) != 0) Fail("empty file", path_, errno);
  }
  handle_ = file.Release();
}

OutputFile::OutputFile(const std::string& path, Continue) : path_(path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) Fail("open file", path_, errno);
  RefuseAllButARegularFile(info, path_);
  // Not blocking, should a pipe have taken the file's place since.
  const int fd = OpenFile(path, O_RDWR | O_NONBLOCK);
  if (fd < 0) Fail("open file", path_, errno);
  Descriptor file(fd);
  if (fstat(fd, &info) != 0) Fail("open file", path_, errno);
  RefuseAllButARegularFile(info, path_);
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) Fail("open file", path_, errno);
  LockForWriting(fd, path_);
  handle_ = file.Release();
}

OutputFile::OutputFile(const std::string& path, NewOnly) : path_(path) {
  // O_EXCL makes the look for an existing entry and the creation one step, so no other program can
  // slip in between.
  const int fd = OpenFile(path, O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0 && errno == EEXIST) {
    throw FileExistsError("cannot create file '" + path_ + "': " + Reason(errno));
  }
  if (fd < 0) Fail("create file", path_, errno);
  handle_ = fd;
}

OutputFile::OutputFile(StandardOutput, const PipeTuning& pipe)
    : path_(kStandardOutputName), owned_(false) {
  // Reopened on /dev/null at the start, a closed standard output would take the run's output
  // and lose it without a word.
  if (StandardStreamWasClosed(STDOUT_FILENO) || !IsOpen(STDOUT_FILENO)) {
    throw WriteError(std::string("cannot write to ") + kStandardOutputName + ": it is not open");
  }
  handle_ = STDOUT_FILENO;
  struct stat info {};
  if (fstat(STDOUT_FILENO, &info) == 0 && S_ISFIFO(info.st_mode)) {
    pipe_ = true;
    if (pipe.growPipe) GrowPipe(STDOUT_FILENO);
    StartQueue(pipe);
  }
}

OutputFile::OutputFile(std::intptr_t handle, const std::string& name, Pipe, const PipeTuning& pipe)
    : path_(name), handle_(handle), pipe_(true) {
  try {
    if (pipe.growPipe) GrowPipe(static_cast<int>(handle_));
    StartQueue(pipe);
  } catch (...) {
    close(static_cast<int>(handle_));
    throw;
  }
}

void OutputFile::CloseQuietly() noexcept {
  queue_.reset();  // what was handed over is written first, as far as it goes
  if (handle_ >= 0 && owned_) close(static_cast<int>(handle_));
  handle_ = -1;
}

std::size_t OutputFile::WriteSome(std::intptr_t handle, const std::string& path, bool owned,
                                  bool pipe, const char* data, std::size_t size) {
  const int fd = static_cast<int>(handle);
  for (;;) {
    const ssize_t written = pipe ? WriteToPipe(fd, data, size) : write(fd, data, size);
    if (written > 0) return static_cast<std::size_t>(written);
    if (written < 0 && errno == EINTR) continue;
    FailWrite(path, !owned || pipe, written == 0 ? ENOSPC : errno);
  }
}

void OutputFile::CloseOwnHandle() {
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  if (!owned_) return;
  // After a failed close() the descriptor is gone all the same; it is never retried.
  if (close(fd) != 0 && errno != EINTR) Fail("close file", path_, errno);
}

std::uint64_t OutputFile::Size() const {
  struct stat info {};
  if (fstat(static_cast<int>(handle_), &info) != 0) Fail("take the size of file", path_, errno);
  return static_cast<std::uint64_t>(info.st_size);
}

std::size_t OutputFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
  for (;;) {
    // pread leaves the write position alone. It can return fewer bytes than asked, and it needs a
    // file opened for reading, which of the constructors with a path only Continue does.
    const ssize_t count = pread(static_cast<int>(handle_), data, size, static_cast<off_t>(offset));
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) Fail("read file", path_, errno);
  }
}

void OutputFile::CutAt(std::uint64_t keepBytes) {
  const int fd = static_cast<int>(handle_);
  if (ftruncate(fd, static_cast<off_t>(keepBytes)) != 0) Fail("cut file", path_, errno);
  // ftruncate does not move the position. A continued file stands at 0 after opening, so without
  // the seek the next write would overwrite its beginning.
  if (lseek(fd, static_cast<off_t>(keepBytes), SEEK_SET) < 0) Fail("seek in file", path_, errno);
}

MappedFile::MappedFile(const std::string& path) {
  const int fd = OpenFile(path, O_RDONLY);
  if (fd < 0) Fail("open file", path, errno);
  Descriptor file(fd);
  struct stat info {};
  if (fstat(fd, &info) != 0) Fail("take the size of file", path, errno);
  if (!S_ISREG(info.st_mode) || info.st_size <= 0) {
    read_ = ReadWholeFile(path);  // empty, or no file to map (a pipe, a device)
    return;
  }
  int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
  flags |= MAP_POPULATE;  // read ahead at once rather than a fault per page
#endif
  const auto size = static_cast<std::size_t>(info.st_size);
  void* view = mmap(nullptr, size, PROT_READ, flags, fd, 0);
  if (view == MAP_FAILED) {
    read_ = ReadWholeFile(path);
    return;
  }
  view_ = static_cast<const char*>(view);
  size_ = size;
}

void MappedFile::Unmap() noexcept {
  if (view_ != nullptr) munmap(const_cast<char*>(view_), size_);
  view_ = nullptr;
  size_ = 0;
}

InputFile::InputFile(const std::string& path) : path_(path) {
  const int fd = OpenFile(path, O_RDONLY);
  if (fd < 0) Fail("open file", path_, errno);
  handle_ = fd;
}

void InputFile::Release() noexcept {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
}

std::uint64_t InputFile::Size() const {
  struct stat info {};
  if (fstat(static_cast<int>(handle_), &info) != 0) Fail("take the size of file", path_, errno);
  return static_cast<std::uint64_t>(info.st_size);
}

std::size_t InputFile::Read(void* data, std::size_t size) {
  for (;;) {
    ssize_t count = read(static_cast<int>(handle_), data, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) Fail("read file", path_, errno);
  }
}

void InputFile::Seek(std::uint64_t offset) {
  if (lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) {
    Fail("seek in file", path_, errno);
  }
}

PrivateFolder::PrivateFolder(const std::string& parent) {
  // The client takes the folder as ANSI text; a path that does not survive that is no use.
  if (AnsiToUtf8(Utf8ToAnsi(parent)) != parent) {
    throw FileError("cannot use the temporary directory '" + parent +
                    "': its path cannot be written in the ANSI code page, in which the "
                    "client takes it");
  }
  std::random_device random;
  std::mt19937_64 generator((static_cast<std::uint64_t>(random()) << 32) ^ random() ^
                            static_cast<std::uint64_t>(getpid()));
  const std::string base = (!parent.empty() && parent.back() == '/') ? parent : parent + "/";
  for (int attempt = 0;; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "varnel-%016llx",
                  static_cast<unsigned long long>(generator()));
    std::string candidate = base + name;
    // mkdir itself tells whether the name is free, and mode 0700 keeps other users out.
    if (mkdir(candidate.c_str(), 0700) == 0) {
      path_ = std::move(candidate);
#if defined(__linux__)
      handle_ = OpenDirectory(path_);  // when it fails, Entries() lists by path
#endif
      return;
    }
    // Only a name already taken is worth another draw: after 101 taken names, or at once on
    // another error, it gives up.
    if (errno != EEXIST || attempt >= 100) Fail("create a folder in", parent, errno);
  }
}

void PrivateFolder::Remove() {
  if (removeTried_) return;
  removeTried_ = true;
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
  const int error = Retrying([this] {
    Descriptor fd(OpenDirectory(path_));
    const int inside = fd.Get() >= 0 ? RemoveContents(fd.Get()) : 0;
    if (rmdir(path_.c_str()) == 0 || errno == ENOENT) return 0;
    // What held the folder says more than "not empty".
    return inside != 0 ? inside : errno;
  });
  if (error != 0) Fail("remove folder", path_, error);
}

void PrivateFolder::Empty() {
  Descriptor fd(OpenDirectory(path_));
  if (fd.Get() < 0) Fail("empty folder", path_, errno);
  // One descriptor serves all tries; RemoveContents lists the folder afresh each time, so a try
  // deals only with what is left.
  if (int error = Retrying([&fd] { return RemoveContents(fd.Get()); }); error != 0) {
    Fail("empty folder", path_, error);
  }
}

std::vector<DirectoryEntry> PrivateFolder::Entries() {
#if defined(__linux__)
  if (handle_ >= 0) return EntriesFrom(static_cast<int>(handle_), path_);
#endif
  return ListDirectoryEntries(path_);
}

}  // namespace platform
