#include "model/RunOutput.h"

std::unique_ptr<platform::OutputFile> OpenRunOutput(const TCallbackData& data,
                                                    const std::string& fileName) {
  if (data.Settings.StandardOutput) {
    return std::make_unique<platform::OutputFile>(platform::OutputFile::StandardOutput{});
  }
  return std::make_unique<platform::OutputFile>(fileName);
}
