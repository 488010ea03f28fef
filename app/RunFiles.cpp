/*
 * Compares the files a run writes two by two, under their final and temporary names, and words the
 * refusal for the first clash. NamesOf takes the temporary suffix from the option table, so a new
 * option with a suffix is covered without a change here.
 */
#include "app/RunFiles.h"

#include "app/RunOptions.h"
#include "platform/FileIdentity.h"

namespace {

// The names `file` is written under: its own, and the one it is written to first.
std::vector<std::string> NamesOf(const TRunFile& file) {
  // The path itself stays at index 0 and the temporary name at 1, as SameFileRefusal picks its
  // message by index: --state a.txt gives a.txt, then a.txt.new.
  std::vector<std::string> names = {file.Path};
  const TOptionInfo* option = FindRunOption(file.Option);
  if (option != nullptr && option->TemporarySuffix)
    names.push_back(file.Path + option->TemporarySuffix);
  return names;
}

}  // namespace

std::string SameFileRefusal(const std::vector<TRunFile>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Starting after i compares no file with itself.
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      const std::vector<std::string> first = NamesOf(files[i]);
      const std::vector<std::string> second = NamesOf(files[j]);
      for (std::size_t a = 0; a < first.size(); ++a) {
        for (std::size_t b = 0; b < second.size(); ++b) {
          if (!platform::SameFile(first[a], second[b])) continue;
          const std::string one = files[i].Option;
          const std::string other = files[j].Option;
          if (a == 0 && b == 0) return one + " and " + other + " name the same file: " + first[0];
          if (a != 0 && b != 0) {
            return one + " and " + other + " are written first to the same file: " + first[a];
          }
          // The path as given, beside the option whose temporary file it is.
          return a == 0
                     ? one + " names the file that " + other + " is written to first: " + first[0]
                     : other + " names the file that " + one + " is written to first: " + second[0];
        }
      }
    }
  }
  return std::string();
}
