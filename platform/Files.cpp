// What the file services of both systems share, built on the system-specific ones.
#include "platform/Files.h"

namespace platform {

std::string ReadWholeFile(const std::string& path) {
  InputFile file(path);
  // Sized once from the start; a file that grows while it is read is read to its new end.
  std::string bytes(file.Size(), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t count = file.Read(bytes.data() + got, bytes.size() - got);
    if (count == 0) break;
    got += count;
  }
  bytes.resize(got);
  char more[65536];
  while (const std::size_t count = file.Read(more, sizeof more)) bytes.append(more, count);
  return bytes;
}

PrivateFolder::~PrivateFolder() {
  try {
    Remove();
  } catch (const FileError&) {
    // Nobody to tell: owners that must say what is left call Remove() themselves.
  }
}

}  // namespace platform
