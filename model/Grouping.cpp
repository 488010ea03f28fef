#include "model/Grouping.h"

void TRevisionGrouping::Begin(std::size_t first) { first_ = first; }

bool TRevisionGrouping::Joins(std::size_t next) {
  const TTCFileRevisionRecord& head = *data_.FileRevisions[first_];
  const TTCFileRevisionRecord& candidate = *data_.FileRevisions[next];
  // Every member equals the head, so comparing with it is comparing with the neighbour.
  return candidate.Comments == head.Comments && candidate.Author == head.Author;
}
