// The stand-in's repository: what repository.json describes, checked and indexed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tcsim {

// A file's bytes: given inline (text or decoded base64) or named as a file in the repository
// folder, which is copied at check-out and never held in memory.
struct Content {
  bool fromFile = false;
  std::string bytes;         // inline content
  std::string relativePath;  // UTF-8, relative to the repository folder, when fromFile
  // UTF-8, the full path, set when the repository is loaded; shared by the many revisions
  // that may name one file.
  std::shared_ptr<const std::string> path;
};

struct AlsoFile {
  std::string name;
  Content content;
};

struct Revision {
  std::uint32_t id = 0;
  std::string name;
  std::string author;
  std::string comments;
  std::string lockedBy;
  std::int32_t dosTime = 0;
  Content content;
  std::vector<AlsoFile> also;
  std::int32_t verCount = 0;
  std::int32_t promoCount = 0;
  std::int32_t checkOutError = 0;
  std::uint32_t reportedId = 0;
  // The name the check-out writes the revision's own file under, as a client may that
  // meets a name the file system will not hold; unset: the file's name, "": no file.
  std::optional<std::string> writtenAs;
  // What the enumeration reports instead of the content's size and CRC-32.
  std::optional<std::uint32_t> reportedSize;
  std::optional<std::uint32_t> reportedCrc;
};

struct File {
  std::uint32_t id = 0;
  std::uint32_t parent = 0;
  std::string name;
  std::string local;
  std::string lockedBy;
  std::uint32_t ancestor = 0;
  std::int32_t status = 0;
  bool isVirtual = false;
  bool frozen = false;
  bool readOnly = false;
  std::vector<Revision> revisions;
  // Each revision's name and position, sorted by name: a search touches this list alone.
  std::vector<std::pair<std::string, std::uint32_t>> revisionsByName;

  const Revision* FindRevision(std::string_view name) const;
};

struct Folder {
  std::uint32_t id = 0;
  std::uint32_t parent = 0;
  std::string name;
  std::string path;
  std::string local;
  std::int32_t folderCount = 0;
  std::int32_t fileCount = 0;
};

struct Label {
  std::uint32_t id = 0;
  std::string name;
  std::string comments;
  std::int32_t dosTime = 0;
  std::int32_t type = 0;
};

// The answer that TCBrowseFolder gives without asking anyone.
struct BrowseAnswer {
  bool cancel = false;
  std::uint32_t id = 0;
  std::optional<std::string> text;
};

// Result codes injected per entry point, returned before any item is delivered.
struct InjectedErrors {
  std::optional<std::int32_t> initialize;
  std::optional<std::int32_t> currentUserName;
  std::optional<std::int32_t> currentConnection;
  std::optional<std::int32_t> enumLabels;
  std::map<std::uint32_t, std::int32_t> enumFolders;    // by root ID
  std::map<std::uint32_t, std::int32_t> enumFiles;      // by root ID
  std::map<std::uint32_t, std::int32_t> enumRevisions;  // by file ID
};

// What a networked server costs: a wait in every call of the kind, whole milliseconds.
struct Latency {
  std::int32_t checkOut = 0;
  std::int32_t enumeration = 0;  // once per enumeration call, not per item
};

struct Repository {
  std::string connection = "tcsim";
  std::string user = "tcsim";
  std::vector<std::string> views{"Default"};
  std::int32_t activeView = 0;
  std::vector<Folder> folders;
  std::vector<File> files;
  std::vector<Label> labels;
  std::optional<BrowseAnswer> browse;
  InjectedErrors errors;
  std::map<std::int32_t, std::string> errorTexts;
  Latency latencyMs;
  // How many processes may hold a session at once; unset: no limit, and nothing is counted.
  std::optional<std::int32_t> maxSessions;

  // The content files that revisions name, relative to the repository folder, each once, in
  // the order of their first use.
  std::vector<std::string> contentFiles;

  // Positions in `folders` and `files` by ID.
  std::unordered_map<std::uint32_t, std::size_t> folderIndex;
  std::unordered_map<std::uint32_t, std::size_t> fileIndex;

  const Folder* FindFolder(std::uint32_t id) const;
  const File* FindFile(std::uint32_t id) const;
};

// What a reader keeps: everything, or everything but the files' revisions, which are read and
// checked all the same (for a library that serves no file).
enum class Keep { kAll, kAllButRevisions };

// Reads repository.json's text. Never throws: on any fault returns nullopt and describes it
// in `error` ("line 3, column 7: ..." for a syntax error, else the place of the bad value).
std::optional<Repository> ParseRepository(std::string_view json, std::string& error,
                                          Keep keep = Keep::kAll) noexcept;

}  // namespace tcsim
