// Where a run's output goes: the file named, or standard output (Settings.StandardOutput).
// Every output format opens its output here.
#pragma once

#include <memory>
#include <string>

#include "model/TCallbackData.h"
#include "platform/Files.h"

// Creates or empties the file, or takes standard output. Throws platform::FileError.
std::unique_ptr<platform::OutputFile> OpenRunOutput(const TCallbackData& data,
                                                    const std::string& fileName);
