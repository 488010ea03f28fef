// Small builders shared by the dump writer's tests: packed times, hand-built records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/run/TCallbackData.h"

namespace svndump_test {

// A packed DOS date and time; seconds are rounded down to even.
inline std::int32_t PackTime(int year, int month, int day, int hours = 0, int minutes = 0,
                             int seconds = 0) {
  // Years since 1980 take bits 9 to 15, the month bits 5 to 8 and the day bits 0 to 4, so 14 March
  // 2008 gives 28 << 9 | 3 << 5 | 14 = 14446. Nothing is range-checked: month 13 still fits its
  // four bits, which lets tests build dates that must be rejected.
  const std::uint32_t date = (static_cast<std::uint32_t>(year - 1980) << 9) |
                             (static_cast<std::uint32_t>(month) << 5) |
                             static_cast<std::uint32_t>(day);
  const std::uint32_t time = (static_cast<std::uint32_t>(hours) << 11) |
                             (static_cast<std::uint32_t>(minutes) << 5) |
                             static_cast<std::uint32_t>(seconds / 2);
  // From 2044 on, the year offset is 64 or more and reaches the top bit, so the result is
  // negative. The shifting is done unsigned for that reason.
  return static_cast<std::int32_t>((date << 16) | time);
}

// The parent is not looked up, so a test can add a folder whose parent does not exist.
inline void AddFolder(TCallbackData& data, std::uint32_t id, std::uint32_t parent,
                      const std::string& name) {
  auto folder = std::make_unique<TTCFolderRecord>();
  folder->ID = id;
  folder->ParentID = parent;
  folder->Name = name;
  data.Folders.push_back(std::move(folder));
}

inline TTCFileRevisionRecord& AddRevision(TCallbackData& data, std::int32_t timestamp,
                                          const std::string& comments = "",
                                          const std::string& author = "dev1") {
  auto revision = std::make_unique<TTCFileRevisionRecord>();
  revision->Timestamp = TPackedTime(timestamp);
  revision->Comments = comments;
  revision->Author = author;
  data.FileRevisions.push_back(std::move(revision));
  // The record lives on the heap, so this reference stays valid when later calls grow the list.
  return *data.FileRevisions.back();
}

inline TTCLabelRecord& AddLabel(TCallbackData& data, const std::string& name,
                                std::int32_t timestamp, const std::string& comments = "") {
  auto label = std::make_unique<TTCLabelRecord>();
  label->Name = name;
  label->Timestamp = TPackedTime(timestamp);
  label->Comments = comments;
  data.Labels.push_back(std::move(label));
  return *data.Labels.back();
}

}  // namespace svndump_test
