// The messages between a run and its check-out workers (other processes, each its own client
// session): one line each, fields parted by tabs, with tabs, line ends and backslashes inside a
// field escaped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"

// What the run asks: check this revision of this file out into that (empty) folder.
struct TCheckOutRequest {
  std::uint32_t FileID = 0;
  std::uint32_t RevisionID = 0;
  std::string RevisionName;
  std::string Folder;
};

// What one call of the client's check-out gave: its result code, the client's text for a
// failure, the revision ID it reports, and (when it succeeded) the entries it left in the folder.
struct TCheckOutAnswer {
  std::int32_t Code = 0;
  std::string ErrorText;
  std::uint32_t RevisionID = 0;
  std::vector<platform::DirectoryEntry> Entries;
};

std::string RequestLine(const TCheckOutRequest& request);
std::optional<TCheckOutRequest> ReadRequestLine(const std::string& line);
std::string AnswerLine(const TCheckOutAnswer& answer);
std::optional<TCheckOutAnswer> ReadAnswerLine(const std::string& line);

// A worker's first line: its session started ("" for `failure`), or why it did not.
std::string SessionLine(const std::string& failure);
// The failure a session line names ("" when it started); none for a line that is no session
// line.
std::optional<std::string> ReadSessionLine(const std::string& line);
