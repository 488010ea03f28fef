// The commands of a Git fast-import stream, each written whole by one function, as each dump
// record is by one writer: nothing else in the Git writer spells a command.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/BufferedOutput.h"
#include "platform/Files.h"

// "feature done": a stream that then ends without "done" is refused whole.
void WriteFeatureDone(platform::BufferedOutput& out);
void WriteDone(platform::BufferedOutput& out);

// A commit's header: branch, mark, author and committer lines ("Name <email> TIME"), its
// message, and the mark it continues (0: none, the branch's tip or its first commit).
void WriteCommitHeader(platform::BufferedOutput& out, std::string_view branch, std::int32_t mark,
                       std::string_view identity, std::string_view message,
                       std::int32_t parentMark);
// The empty line that ends a commit's file commands.
void WriteCommitEnd(platform::BufferedOutput& out);

// A file command with its content inline: exactly `size` bytes of `content`, each chunk shown
// to `seen` (may be empty) as it passes. `path` is quoted as the command needs it.
void WriteFileModify(platform::BufferedOutput& out, const std::string& path,
                     platform::InputFile& content, std::uint64_t size,
                     const std::function<void(const char*, std::size_t)>& seen = nullptr);

// The file at `from` renamed to `to` in the commit being written (fast-import's filerename).
void WriteFileRename(platform::BufferedOutput& out, const std::string& from, const std::string& to);

// An annotated tag on the commit of `mark`.
void WriteTag(platform::BufferedOutput& out, std::string_view name, std::int32_t mark,
              std::string_view taggerWithTime, std::string_view message);
