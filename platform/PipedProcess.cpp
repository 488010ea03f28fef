#include "platform/PipedProcess.h"

namespace platform {

namespace {

// Takes the next line out of `buffered`, reading more with `read` while it holds none.
template <typename Read>
bool TakeLine(std::string& buffered, std::string& line, Read&& read) {
  for (std::size_t searched = 0;;) {
    const std::size_t end = buffered.find('\n', searched);
    if (end != std::string::npos) {
      line.assign(buffered, 0, end);
      buffered.erase(0, end + 1);
      return true;
    }
    searched = buffered.size();
    char chunk[4096];
    const std::size_t got = read(chunk, sizeof chunk);
    if (got == 0) return false;  // a line cut short by the end is no line
    buffered.append(chunk, got);
  }
}

}  // namespace

bool PipedProcess::ReadLine(std::string& line) {
  return TakeLine(buffered_, line,
                  [this](char* data, std::size_t size) { return Read(data, size); });
}

bool ParentPipes::ReadLine(std::string& line) {
  return TakeLine(buffered_, line,
                  [this](char* data, std::size_t size) { return Read(data, size); });
}

}  // namespace platform
