// Lines of the .gitattributes file that a conversion to Git writes, each ended by LF.
//
// Git reads a line's pattern up to the first blank, unless it begins with a double quote:
// then it is taken in C style ("a b", \", \\, \t, \n, octal escapes), so a pattern with a
// blank, a quote or a control byte is written quoted. The pattern itself is a glob matched
// as in .gitignore, so a literal path has its glob characters escaped and a leading "/" that
// ties it to the top, where a pattern without an inner "/" would match at any depth. Git
// ignores lines of kGitAttributesLineLimit bytes or more (with a warning).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kGitAttributesLineLimit = 2048;

// `text` in Git's C style, as its paths and patterns are quoted: in double quotes, with \",
// \\, \t, \n and the other control bytes as octal escapes; bytes of UTF-8 stand as they are.
// The one quoting of both the attributes and the fast-import stream.
std::string GitQuoted(std::string_view text);

// `pattern` (a glob, written as given, quoted where Git needs it) and its attributes.
std::string GitAttributesLine(std::string_view pattern, std::string_view attributes);

// "PATTERN filter=lfs diff=lfs merge=lfs -text": what `git lfs track` writes.
std::string LfsTrackLine(std::string_view pattern);
// "* text=auto": Git decides for each file whether it is a text to normalise.
std::string TextAutoLine();
// "/PATH -text": a file (a path from the top, "/"-separated, UTF-8) kept exactly as it is.
std::string NotTextLine(std::string_view path);

// A glob that matches exactly `path` (from the top) and nothing else.
std::string LiteralPathPattern(std::string_view path);
