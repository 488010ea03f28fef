// Which neighbouring file revisions become one Subversion revision. The order of
// FileRevisions is the loader's (Ordering.h); this is the one place that cuts it into groups.
#pragma once

#include <cstddef>

#include "model/TCallbackData.h"

class TRevisionGrouping {
 public:
  explicit TRevisionGrouping(const TCallbackData& data) : data_(data) {}

  // Starts a group at FileRevisions[first].
  void Begin(std::size_t first);
  // True when FileRevisions[next], the entry right after the group's last one, joins the
  // group (and becomes its last); false when it begins the next group.
  bool Joins(std::size_t next);

 private:
  const TCallbackData& data_;
  std::size_t first_ = 0;
};
