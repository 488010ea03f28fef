// Whether two paths name one file, so that a run does not write one of its files over another.
#pragma once

#include <string>

namespace platform {

// `path` made absolute against the current directory, "." and ".." segments and repeated
// separators taken out by their text alone. Paths are UTF-8.
std::string AbsolutePath(const std::string& path);

// Whether `a` and `b` name the same file: their absolute paths are equal, letter case
// ignored where the system ignores it (Windows), or, where both exist, the system knows
// them as one file (a hard link, a link, another spelling). Where neither exists, the same
// name in one folder reached by two paths is the same file too.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace platform
