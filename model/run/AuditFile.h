// The audit of a run (--audit FILE): a tab-separated table with a header row, one row per file
// revision and one per label, saying where each went in the output and what became of it, so
// that "where did revision 1.7 of X go?" has an answer for every revision. The rows of what
// the rules left out follow the others, their outcome naming the rule's line ("left out by
// rule 7"); a dry run's rows are "planned".
#pragma once

#include <string>

#include "model/run/TCallbackData.h"

// The first line of the table.
extern const char kAuditHeader[];

// Writes the audit of the run that `data` holds (its plan's findings, TContentCheck) to a
// temporary file beside `path` and puts it in `path`'s place, so that a reader never sees part
// of one. Returns what went wrong, naming the file; "" when it was written.
std::string WriteAuditFile(const TCallbackData& data, const std::string& path);
