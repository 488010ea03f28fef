// File operations of the dump writer, with 64-bit sizes. Paths are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A failed file operation: what failed, on what path, and the system's reason, as in
// "cannot open file 'x': Access is denied".
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failed write to an output (OutputFile, BufferedOutput), as opposed to a failed read of
// what is copied into it.
class WriteError : public FileError {
 public:
  using FileError::FileError;
};

// A file was to be made anew, and an entry of that name is there already.
class FileExistsError : public FileError {
 public:
  using FileError::FileError;
};

bool FileExists(const std::string& path);  // a file, not a directory
bool DirectoryExists(const std::string& path);

// What a path names, links followed: nothing, a regular file, a folder, or something else
// (a named pipe, a device, a socket), which can be written to but not read back or cut.
enum class PathKind { None, File, Folder, Other };
PathKind KindOfPath(const std::string& path);

// What a file is at one moment, from a single look at it: whether it is a file (not a
// directory), its size and its last-write time in the system's own units.
// Equal stamps mean the file can be taken for unchanged.
struct FileStamp {
  bool isFile = false;
  std::uint64_t size = 0;
  std::int64_t modified = 0;

  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOfFile(const std::string& path);  // all zero when there is no such file

// Names (not paths) of the entries of `dir`, "." and ".." left out, sorted by name.
// Throws FileError when the directory cannot be listed.
std::vector<std::string> ListDirectory(const std::string& dir);

struct DirectoryEntry {
  std::string name;
  bool isFile;  // not a directory (links followed, as FileExists does)
};
// The entries of `dir` with their kind, "." and ".." left out, sorted by name, in one pass:
// the kind comes with the listing wherever the system gives it. Throws FileError when the
// directory cannot be listed.
std::vector<DirectoryEntry> ListDirectoryEntries(const std::string& dir);

// Clears the read-only attribute and deletes the file; false (with the reason in
// `error`) when it could not be deleted.
bool DeleteFileForced(const std::string& path, std::string& error);

// Puts the file `from` in the place of `to`, replacing what is there, in one step: a reader
// of `to` sees the old file or the new one, never part of one. Throws FileError.
void RenameOver(const std::string& from, const std::string& to);

class WriteQueue;

// How an output that another program reads through a pipe is written: standard output when
// it is a pipe, and the standard input of a child program.
struct PipeTuning {
  // Linux: the pipe made as large as the system allows (/proc/sys/fs/pipe-max-size), so that
  // writer and reader take turns less often. Left as it is where that is refused.
  bool growPipe = true;
  // The writes are made on a thread of their own, with up to this many bytes handed over and
  // not yet written; 0 writes on the caller's thread.
  std::size_t queueBytes = std::size_t{64} << 20;
};

// A file written from the start: created, or an existing one emptied, not shared with
// other programs while open. Every failure throws FileError naming the path.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  // An existing regular file opened to be continued: locked as a file written anew is, and
  // left as it is until CutAt(). Anything but a regular file is refused before it is opened
  // (opening a named pipe can block for ever).
  struct Continue {};
  OutputFile(const std::string& path, Continue);
  // A file made anew. When an entry of that name is there (a link too, even a broken one),
  // throws FileExistsError and leaves it as it is.
  struct NewOnly {};
  OutputFile(const std::string& path, NewOnly);
  // The program's standard output, written unbuffered and in binary, and left open by Close().
  // A reader that has gone away (a closed pipe) fails the write with a WriteError that says so.
  // A standard output that was closed when the program started (PrepareStandardStreams) is
  // refused with a WriteError. When it is a pipe, `pipe` says how it is written.
  struct StandardOutput {};
  explicit OutputFile(StandardOutput, const PipeTuning& pipe = {});
  // The write end of a pipe that another program reads, taken over and closed by Close();
  // `name` stands for the path in messages ("the standard input of svnadmin"). A reader that
  // has gone away fails the write with a WriteError that says so.
  struct Pipe {};
  OutputFile(std::intptr_t handle, const std::string& name, Pipe, const PipeTuning& pipe = {});
  ~OutputFile();  // closes without reporting; call Close() to learn of failures
  // Move-only: the file goes with the handle, a pipe's queue still running, and the source is
  // left empty (closed, with no path). Assigning closes what was held as the destructor does,
  // without reporting, so that it cannot throw.
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Throws WriteError. Written to a pipe through a queue, a failed write is thrown by the next
  // Write() or by Close().
  void Write(const void* data, std::size_t size);
  void Close();
  const std::string& Path() const { return path_; }
  // Bytes that Write() took and that have not reached the system (yet, or ever, after a
  // failure); 0 but for a pipe written through a queue.
  std::uint64_t Queued() const;

  // For a continued file: its size, reading at an offset (0 at the end) and cutting it after
  // its first `keepBytes` bytes, after which writing goes on from there.
  std::uint64_t Size() const;
  std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t size);
  void CutAt(std::uint64_t keepBytes);

 private:
  void StartQueue(const PipeTuning& pipe);
  // One system write to `handle`. Static, so that a pipe's queue holds what it needs and never
  // points back at a handle that may move.
  static std::size_t WriteSome(std::intptr_t handle, const std::string& path, bool owned, bool pipe,
                               const char* data, std::size_t size);
  void CloseOwnHandle();  // throws FileError
  void CloseQuietly() noexcept;

  std::string path_;
  std::intptr_t handle_ = -1;
  bool owned_ = true;  // false for standard output, which the program keeps
  bool pipe_ = false;  // another program reads it: standard output, or a child's input
  std::unique_ptr<WriteQueue> queue_;
};

// The name of standard output in messages.
inline constexpr const char* kStandardOutputName = "standard output";

// Every byte of the file. Throws FileError.
std::string ReadWholeFile(const std::string& path);

// A whole file's bytes seen in place, read-only, while the object lives: a file of some
// hundred MB is read without a copy into fresh memory, which cost more than the reading. A
// file that cannot be mapped is read whole instead. Only for files that nobody cuts short
// while they are mapped: on POSIX that ends the process.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path);  // throws FileError
  ~MappedFile();
  // Move-only; the source is left empty.
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view Bytes() const { return view_ ? std::string_view(view_, size_) : read_; }

 private:
  void Unmap() noexcept;

  const char* view_ = nullptr;
  std::size_t size_ = 0;
  std::string read_;  // the bytes of a file that could not be mapped
};

// A file read from the start in chunks.
class InputFile {
 public:
  explicit InputFile(const std::string& path);  // throws FileError
  ~InputFile();
  // Move-only; the source is left empty (closed, with no path).
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::uint64_t Size() const;  // throws FileError
  // Reads up to `size` bytes; 0 at the end. Throws FileError on a read error.
  std::size_t Read(void* data, std::size_t size);
  // Moves to `offset` bytes from the start. Throws FileError.
  void Seek(std::uint64_t offset);
  const std::string& Path() const { return path_; }

 private:
  void Release() noexcept;

  std::string path_;
  std::intptr_t handle_ = -1;
};

// A folder of our own inside `parent`, with a unique name; it and everything in it are
// removed when the object is destroyed, unless Remove() was called. Nothing else in `parent` is
// touched. Removing retries for about two seconds while something in it cannot be deleted (another
// program holding a fresh file for a moment).
class PrivateFolder {
 public:
  // Throws FileError naming `parent` when the folder cannot be made, or when its path
  // cannot be written in the ANSI code page (on Windows: neither it nor its short form).
  explicit PrivateFolder(const std::string& parent);
  ~PrivateFolder();
  // Move-only: the folder goes with the object, and the source is left with none to remove.
  // Assigning removes the folder held before, as the destructor does.
  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&& other) noexcept;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // The path as the client can take it: on Windows the short form where the long one
  // does not survive the ANSI code page.
  const std::string& Path() const { return path_; }
  // Deletes every entry inside the folder (not the folder itself); throws FileError when
  // something is still there after the retries.
  void Empty();
  // What ListDirectoryEntries(Path()) gives. Where the system allows, the folder stays open
  // between calls: it is listed once per check-out.
  std::vector<DirectoryEntry> Entries();
  // Removes the folder and everything in it now, so that the owner can say what is left;
  // throws FileError when something is still there after the retries. Tried once: the
  // destructor does not try again.
  void Remove();

 private:
  void RemoveQuietly() noexcept;

  std::string path_;
  std::intptr_t handle_ = -1;  // the folder, open for listing
  bool removeTried_ = false;
};

}  // namespace platform
