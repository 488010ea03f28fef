// The files that a run writes, so that no two of them are one file.
#pragma once

#include <string>
#include <vector>

// A file that a run writes, by the option that names it ("--state").
struct TRunFile {
  const char* Option;
  std::string Path;
};

// The refusal of the first two `files` that are one file, or where one is the other's
// temporary name (the option's TemporarySuffix); empty when all are apart. It names both
// options and the path.
std::string SameFileRefusal(const std::vector<TRunFile>& files);
