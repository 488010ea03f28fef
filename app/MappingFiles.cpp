#include "app/MappingFiles.h"

#include "platform/Files.h"
#include "platform/Process.h"

namespace {

std::string ReadWholeFile(const std::string& path) {
  platform::InputFile file(path);
  std::string bytes;
  char buffer[65536];
  while (const std::size_t count = file.Read(buffer, sizeof buffer)) bytes.append(buffer, count);
  return bytes;
}

}  // namespace

void LoadMappingFile(const std::string& fileName, MappingList& map) {
  map.Clear();
  const std::string path =
      platform::JoinPath(platform::FolderOf(platform::ExecutablePath()), fileName);
  if (!platform::FileExists(path)) return;
  map.LoadFromBytes(ReadWholeFile(path));
}

void LoadMappingFiles(TMappings& mappings) {
  LoadMappingFile("authormap.txt", mappings.Authors);
  LoadMappingFile("mimetypes.txt", mappings.MimeTypes);
}
