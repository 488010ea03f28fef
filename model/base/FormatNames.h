// What each output format is called: its name on the command line and in the state file, its
// default output file, and the line that ends a run whose writing failed.
#pragma once

#include <optional>
#include <string_view>

#include "model/base/RunContext.h"

struct TFormatNames {
  TOutputFormat Format;
  const char* Name;           // "svn", "git"
  const char* DefaultOutput;  // "project.svndump"
  const char* WritingFailed;  // "Writing SVN dump failed"
};
const TFormatNames& FormatNames(TOutputFormat format);
// The format of that name; none for a name that is no format's.
std::optional<TOutputFormat> FormatNamed(std::string_view name);
