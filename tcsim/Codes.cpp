/*
 * Turns a result code into text, with the loaded repository's own wording taking precedence over
 * the built-in one.
 */
#include "tcsim/Codes.h"

namespace tcsim {

std::string ErrorText(std::int32_t code, const LoadedRepository& loaded) {
  if (loaded.repository) {
    auto it = loaded.repository->errorTexts.find(code);
    if (it != loaded.repository->errorTexts.end()) return it->second;
  }
  switch (code) {
    case kLoadFailed:
      // This code can also occur with a repository loaded, as when an entry point catches an
      // exception; then the general text serves.
      return loaded.repository ? "Repository could not be loaded" : loaded.error;
    case kObjectNotFound:
      return "Object not found";
    case kRevisionNotFound:
      return "Revision not found";
    case kFileExists:
      return "File exists";
    case kFolderNotFound:
      return "Folder not found";
    case kFileOperationFailed:
      return "File operation failed";
    default:
      return "Unknown error " + std::to_string(code);
  }
}

}  // namespace tcsim
