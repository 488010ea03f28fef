/*
 * Fills the mapping lists from optional files, sought in the executable's folder and not the
 * current directory.
 */
#include "app/MappingFiles.h"

#include "platform/Files.h"
#include "platform/Process.h"

void LoadMappingFile(const std::string& fileName, MappingList& map) {
  // Cleared before the existence check, so no old entries outlive a missing file.
  map.Clear();
  const std::string path =
      platform::JoinPath(platform::FolderOf(platform::ExecutablePath()), fileName);
  if (!platform::FileExists(path)) return;
  map.LoadFromBytes(platform::ReadWholeFile(path));
}

void LoadMappingFiles(TMappings& mappings) {
  LoadMappingFile("authormap.txt", mappings.Authors);
  LoadMappingFile("mimetypes.txt", mappings.MimeTypes);
}
