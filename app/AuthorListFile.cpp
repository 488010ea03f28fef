#include "app/AuthorListFile.h"

#include <cstdio>

#include "platform/Files.h"

void WriteAuthorList(const std::vector<TAuthorEntry>& authors,
                     const std::optional<std::string>& fileName) {
  const std::string text = AuthorMapText(authors);
  if (!fileName) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return;
  }
  const std::string bom = "\xEF\xBB\xBF";
  platform::OutputFile file(*fileName);
  file.Write(bom.data(), bom.size());
  file.Write(text.data(), text.size());
  file.Close();
}
