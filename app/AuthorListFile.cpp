/*
 * Formats the authors once with AuthorMapText and sends the same text to standard output or to a
 * named file, handing back a write failure as a message.
 */
#include "app/AuthorListFile.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/Files.h"

std::string WriteAuthorList(const std::vector<TAuthorEntry>& authors,
                            const std::optional<std::string>& fileName) {
  const std::string text = AuthorMapText(authors);
  if (!fileName) {
    // A short text may only fill the buffer, so the flush is what brings a late write error to
    // light.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
      return "cannot write the author list to standard output (" +
             std::generic_category().message(errno) + ")";
    }
    return "";
  }
  try {
    const std::string bom = "\xEF\xBB\xBF";
    platform::OutputFile file(*fileName);
    file.Write(bom.data(), bom.size());
    file.Write(text.data(), text.size());
    file.Close();
  } catch (const platform::FileError& e) {
    return e.what();
  }
  return "";
}
