// What the child process of both systems keeps alike (not part of the platform's interface):
// each system's state adds its handles to it.
#pragma once

#include <optional>
#include <string>

#include "platform/Files.h"

namespace platform {

struct ChildCommon {
  std::string program;
  bool lines = false;               // talked to in lines
  std::optional<OutputFile> input;  // until taken or closed

  // ChildProcess's TakeInput, Write and CloseInput.
  OutputFile TakeInput();
  bool Write(const std::string& data);
  void CloseInput();
};

}  // namespace platform
