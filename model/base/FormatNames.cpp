/*
 * Looks up an output format's names in one table, by the format or by its name.
 */
#include "model/base/FormatNames.h"

namespace {

constexpr TFormatNames kFormats[] = {
    {TOutputFormat::SvnDump, "svn", "project.svndump", "Writing SVN dump failed"},
    {TOutputFormat::GitFastImport, "git", "project.fast-import", "Writing the Git stream failed"},
};

}  // namespace

const TFormatNames& FormatNames(TOutputFormat format) {
  for (const TFormatNames& names : kFormats) {
    if (names.Format == format) return names;
  }
  // Reached only by a format without a row, which then gets the dump's names.
  return kFormats[0];
}

std::optional<TOutputFormat> FormatNamed(std::string_view name) {
  for (const TFormatNames& names : kFormats) {
    // An exact match: "GIT" finds nothing.
    if (name == names.Name) return names.Format;
  }
  return std::nullopt;
}
