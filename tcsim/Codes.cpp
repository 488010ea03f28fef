/*
 * Turns a result code into text; an errorTexts entry of the loaded repository wins over the
 * built-in text, even for codes the switch knows.
 */
#include "tcsim/Codes.h"

namespace tcsim {

std::string ErrorText(std::int32_t code, const LoadedRepository& loaded,
                      const std::string& fileOperationError) {
  if (loaded.repository) {
    auto it = loaded.repository->errorTexts.find(code);
    if (it != loaded.repository->errorTexts.end()) return it->second;
  }
  switch (code) {
    case kLoadFailed:
      // The load's own reason is used only when there is no repository.
      return loaded.repository ? "Repository could not be loaded" : loaded.error;
    case kObjectNotFound:
      return "Object not found";
    case kRevisionNotFound:
      return "Revision not found";
    case kFileExists:
      return "File exists";
    case kFolderNotFound:
      return "Folder not found";
    case kTooManySessions:
      return "Too many sessions";
    case kFileOperationFailed:
      return fileOperationError.empty() ? "File operation failed"
                                        : "File operation failed: " + fileOperationError;
    default:
      // Code 7 without an entry gives "Unknown error 7", so the number is never lost.
      return "Unknown error " + std::to_string(code);
  }
}

}  // namespace tcsim
