/*
 * Turns names, paths, authors, messages and times into text that fits a fast-import command line.
 * The functions keep no state, and unfit input is replaced, dropped or quoted rather than refused.
 * Different names can therefore come out alike, as "a b" and "a:b" both give "a_b"; TGitTagNames
 * is what keeps tags apart.
 */
#include "fastimport/StreamText.h"

#include <optional>
#include <string_view>

#include "model/forms/GitAttributes.h"
#include "model/forms/RevisionText.h"
#include "model/time/ZonedTimeText.h"
#include "platform/Process.h"

std::string GitRefName(const std::string& name) {
  std::string result;
  result.reserve(name.size());
  for (const char ch : name) {
    // Where char is signed, UTF-8 bytes would be negative and pass for control characters without
    // this cast.
    const auto c = static_cast<unsigned char>(ch);
    const bool banned =
        c < 0x20 || c == 0x7F || std::string_view(" ~^:?*[\\/").find(ch) != std::string_view::npos;
    // Taken from the result, not the input, so a replaced character breaks a run: "a...b" becomes
    // "a._.b".
    const char previous = result.empty() ? '\0' : result.back();
    if (banned || (previous == '.' && ch == '.') || (previous == '@' && ch == '{')) {
      result += '_';
    } else {
      result += ch;
    }
  }
  if (result.empty() || result == "@") return "_";
  if (result.front() == '.') result.front() = '_';
  if (result.back() == '.') result.back() = '_';
  constexpr std::string_view kLock = ".lock";
  if (result.size() >= kLock.size() &&
      result.compare(result.size() - kLock.size(), kLock.size(), kLock) == 0) {
    // "v1.lock" becomes "v1_lock".
    result[result.size() - kLock.size()] = '_';
  }
  return result;
}

namespace {

// True where a path must be quoted: it begins with a double quote or holds a control character
// (an LF ends the command).
bool NeedsQuotes(const std::string& path) {
  bool needed = !path.empty() && path.front() == '"';
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) needed = true;
  }
  return needed;
}

}  // namespace

std::string QuotedPath(const std::string& path) {
  return NeedsQuotes(path) ? GitQuoted(path) : path;
}

std::string QuotedSourcePath(const std::string& path) {
  return NeedsQuotes(path) || path.find(' ') != std::string::npos ? GitQuoted(path) : path;
}

namespace {

bool IsUnsafeInIdentity(char c) { return c == '<' || c == '>' || c == '\n' || c == '\0'; }

std::string WithoutUnsafe(const std::string& text) {
  std::string result;
  for (const char c : text) {
    if (!IsUnsafeInIdentity(c)) result += c;
  }
  const std::size_t first = result.find_first_not_of(' ');
  // Nothing but spaces was left; callers put their default name in place of "".
  if (first == std::string::npos) return std::string();
  return result.substr(first, result.find_last_not_of(' ') - first + 1);
}

// "Name <email>" as an identity line takes it: a name that neither is empty nor holds an
// unsafe character, a space, and an email within "<" and ">" that holds none.
bool IsNameAndEmail(const std::string& value) {
  const std::size_t open = value.find(" <");
  if (open == std::string::npos || open == 0 || value.back() != '>') return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Only the "<" after the first space-bracket pair and the final ">" may stand: "Ann <a@b>
    // <c@d>" fails, and GitIdentity makes it "Ann a@b c@d <>".
    const bool delimiter = i == open + 1 || i == value.size() - 1;
    if (IsUnsafeInIdentity(value[i]) && !delimiter) return false;
  }
  // Refuses a name with spaces at either end, since trimming would change it.
  return WithoutUnsafe(value.substr(0, open)) == value.substr(0, open);
}

}  // namespace

std::string GitIdentity(const std::string& mapped) {
  if (IsNameAndEmail(mapped)) return mapped;
  const std::string name = WithoutUnsafe(mapped);
  return (name.empty() ? std::string("(no author)") : name) + " <>";
}

std::string TaggerIdentity() {
  const std::optional<std::string> name = platform::GetEnv("GIT_COMMITTER_NAME");
  const std::optional<std::string> email = platform::GetEnv("GIT_COMMITTER_EMAIL");
  // One variable is enough: an email alone goes with the default name, a name alone with "<>".
  if (!name && !email) return "Team Coherence <>";
  const std::string safeName = WithoutUnsafe(name.value_or(""));
  return (safeName.empty() ? std::string("Team Coherence") : safeName) + " <" +
         WithoutUnsafe(email.value_or("")) + ">";
}

std::string GitMessage(const std::string& log) {
  if (log.empty() || log.back() == '\n') return log;
  return log + "\n";
}

std::string GitTime(TPackedTime timestamp) {
  return std::to_string(timestamp.EpochSeconds()) + " +0000";
}

std::string GitTime(const TZonedTime& instant) {
  // The seconds stay UTC; the offset only tells Git which local time to show, so adding it to them
  // would shift the instant.
  return std::to_string(instant.UtcSeconds) + " " + FormatUtcOffset(instant.OffsetSeconds);
}
