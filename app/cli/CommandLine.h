// The options of varnel-cli.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CliOptions {
  // A root to add, in command-line order: an ID, or the client's browse dialog.
  struct Root {
    bool browse = false;
    std::uint32_t id = 0;
  };
  std::vector<Root> roots;
  std::optional<std::string> output;
  std::optional<std::string> temp;
  int verbosity = 1;
  bool resume = false;
  std::int32_t maxGap = 0;  // seconds; 0 is no limit
  bool rootFolders = false;
  bool listAuthors = false;
  bool help = false;
  bool version = false;
};

struct ParsedCommandLine {
  CliOptions options;
  std::string error;  // a usage error; empty when the command line is valid
};

// Reads the arguments after the program name. "--option value" and "--option=value" are
// both accepted; --help and --version end the reading where they stand.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();
