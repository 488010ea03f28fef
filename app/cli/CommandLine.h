// The command line of varnel-cli, read by the run options' descriptions.
#pragma once

#include <string>
#include <vector>

#include "app/RunOptions.h"

struct ParsedCommandLine {
  std::vector<TOptionText> given;  // in command-line order, values not yet checked
  std::string error;               // a usage error; empty when the command line is valid
};

// Reads the arguments after the program name. "--option value" and "--option=value" are
// both accepted; --help and --version end the reading where they stand. An option with a
// value is given once, unless it is repeatable (--root). Checking the values
// is the controller's (VarnelController::TakeRunOptions).
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();
