/*
 * Answers lookups on a finished conversion's state for later runs.
 */
#include "model/state/StateRecords.h"

std::int32_t StateGroupAt(const TConversionState& state, TPackedTime time) {
  std::int32_t group = 0;
  for (const TStateRevision& r : state.Revisions) {
    if (r.Tag) continue;
    // The first group passes whatever its time; without any group the result stays 0, as for tags
    // alone.
    if (group != 0 && r.Time > time) break;
    group = r.Number;
  }
  return group;
}

std::vector<std::string> StateTagNames(const TConversionState& state, TTagNameKind kind) {
  std::vector<std::string> names;
  for (const TStateLabel& label : state.Labels) {
    names.push_back(kind == TTagNameKind::Written ? label.WrittenName : label.TagName);
  }
  return names;
}
