/*
 * Turns the text of a rules file into lists of compiled rules and answers from them what applies
 * to a file, a label or a trunk path. Parse goes line by line; its helpers throw a TLineFault, to
 * which it adds the file's name and the line number. Queries upper-case their text, as the globs
 * were when compiled. MatchFolder steps a folder's segments through the globs once, and ForFile
 * adds the step for the file's name. File and label rules are searched from the last line back,
 * moves and lfs rules from the first.
 */
#include "model/rules/Rules.h"

#include <algorithm>

#include "model/base/QuotedText.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

namespace {

constexpr std::string_view kBlanks = " \t";
// The blanks belong to the arrow, so "a->b" stays a plain folder name.
constexpr std::string_view kMoveArrow = " -> ";

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Keeps empty parts, so "a//b" gives "a", "" and "b", by which the checks of a move find a doubled
// slash. The parts are views: the text under `path` must outlive them.
std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> segments;
  if (path.empty()) return segments;
  for (;;) {
    const std::size_t slash = path.find('/');
    segments.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return segments;
    path.remove_prefix(slash + 1);
  }
}

std::string_view WithoutLastSlash(std::string_view path) {
  if (path.ends_with('/')) path.remove_suffix(1);
  return path;
}

// The fault of a line that is not text: ill-formed UTF-8, or a control character (a NUL, or
// a CR that ends no line, as old Mac files have them); "" for none.
std::string TextFault(std::string_view line) {
  auto p = reinterpret_cast<const unsigned char*>(line.data());
  const auto end = p + line.size();
  while (p != end) {
    const char32_t cp = platform::utf8::Decode(p, end);
    if (cp == platform::utf8::kInvalid) return "the line is not UTF-8 text";
    if ((cp < 0x20 && cp != '\t') || cp == 0x7F) {
      static const char kDigits[] = "0123456789ABCDEF";
      // Two digits are enough, since the code is below 0x20 or is 0x7F: 0x1B gives "1" and "B".
      return std::string("the line holds the control character 0x") + kDigits[cp >> 4] +
             kDigits[cp & 0xF];
    }
  }
  return {};
}

// A glob of a path rule: one with no "/" but perhaps a last one matches at any depth.
TGlob CompilePathGlob(std::string_view glob) {
  if (WithoutLastSlash(glob).find('/') == std::string_view::npos) {
    return TGlob::Compile("**/" + std::string(glob), TGlobSyntax::Path);
  }
  return TGlob::Compile(glob, TGlobSyntax::Path);
}

// Faults are thrown as TRulesError's text without the file and line, which the caller adds.
struct TLineFault {
  std::string Text;
};

TGlob CompileOrFault(std::string_view glob, TGlobSyntax syntax, bool anyDepthWithoutSlash) {
  try {
    if (syntax == TGlobSyntax::Path && anyDepthWithoutSlash) return CompilePathGlob(glob);
    return TGlob::Compile(glob, syntax);
  } catch (const TGlobError& error) {
    throw TLineFault{"the glob " + QuotedText(glob) + " is not well formed: " + error.what()};
  }
}

// Gives FROM as upper-cased segments, since MatchFolder compares whole segments: "$/Shop/src" then
// does not hold "$/Shop/src2".
std::vector<std::string> MoveFrom(std::string_view from) {
  if (from.find_first_of("*?") != std::string_view::npos) {
    throw TLineFault{"the folder " + QuotedText(from) + " of a move is a path, not a glob"};
  }
  std::vector<std::string> upper;
  for (const std::string_view segment : Segments(WithoutLastSlash(from))) {
    if (segment.empty()) {
      throw TLineFault{"the folder " + QuotedText(from) + " of a move has an empty segment"};
    }
    upper.push_back(platform::UpperCase(segment));
  }
  return upper;
}

std::string MoveTo(std::string_view to) {
  if (to == "/") return {};  // the trunk's top
  const std::string fault = "the target " + QuotedText(to) + " of a move ";
  if (to.starts_with('/')) {
    throw TLineFault{fault +
                     "is absolute: a path in the trunk has no \"/\" at its start, and "
                     "\"/\" alone is the top"};
  }
  if (to.size() >= 2 && to[1] == ':' &&
      ((to[0] >= 'A' && to[0] <= 'Z') || (to[0] >= 'a' && to[0] <= 'z'))) {
    throw TLineFault{fault + "is a drive's path, not a path in the trunk"};
  }
  if (to.find('\\') != std::string_view::npos) {
    throw TLineFault{fault + "holds \"\\\": paths in the trunk are parted by \"/\""};
  }
  if (to.starts_with("$/")) {
    throw TLineFault{fault + "is a Team Coherence path, not a path in the trunk"};
  }
  // MatchFolder puts the "/" between the target and the rest itself, so none may stay at the end.
  // Only one is dropped: "src//" still fails on its empty segment.
  to = WithoutLastSlash(to);
  for (const std::string_view segment : Segments(to)) {
    if (segment.empty()) throw TLineFault{fault + "has an empty segment"};
    if (segment == "..") throw TLineFault{fault + "leaves the trunk (\"..\")"};
    if (segment == ".") throw TLineFault{fault + "holds \".\", which names no folder"};
  }
  return std::string(to);
}

}  // namespace

TRules TRules::Read(const std::string& path) { return Parse(platform::ReadWholeFile(path), path); }

TRules TRules::Parse(std::string_view bytes, const std::string& name) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    throw TRulesError(name + ": the rules are UTF-16 text: save them as UTF-8");
  }
  // Dropped before the first line is cut, where it would become part of the keyword.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);

  TRules rules;
  rules.text_.reserve(bytes.size());
  int number = 0;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    rules.text_.append(line);
    if (end != std::string_view::npos) rules.text_ += '\n';

    const auto fail = [&](const std::string& fault) {
      return TRulesError(name + ":" + std::to_string(number) + ": " + fault);
    };
    // Comes before comments are skipped, so a comment must be valid text too.
    if (std::string fault = TextFault(line); !fault.empty()) throw fail(fault);
    line = Trimmed(line);
    if (line.empty() || line.starts_with('#')) continue;
    // Without a blank the whole line is the keyword and the value is empty. Keywords compare
    // exactly, so "Exclude" is unknown.
    const std::string_view keyword = line.substr(0, line.find_first_of(kBlanks));
    const std::string_view value = Trimmed(line.substr(keyword.size()));

    try {
      const bool include = keyword == "include";
      const bool includeLabel = keyword == "include-label";
      if (include || keyword == "exclude" || includeLabel || keyword == "exclude-label" ||
          keyword == "lfs") {
        if (value.empty()) throw TLineFault{QuotedText(keyword) + " needs a glob"};
      }
      if (include || keyword == "exclude") {
        if (value.starts_with('/')) {
          throw TLineFault{"the glob " + QuotedText(value) +
                           " starts with \"/\": Team Coherence paths start with \"$/\""};
        }
        // Both kinds share one list in line order, which lets ForFile have the last match decide.
        rules.fileRules_.push_back(
            {CompileOrFault(value, TGlobSyntax::Path, true), number, include});
      } else if (includeLabel || keyword == "exclude-label") {
        rules.labelRules_.push_back(
            {CompileOrFault(value, TGlobSyntax::Name, false), number, includeLabel});
      } else if (keyword == "lfs") {
        // "/" at the start holds the glob to the trunk's top, as in .gitattributes.
        const bool anchored = value.starts_with('/');
        rules.lfsRules_.push_back(
            {CompileOrFault(anchored ? value.substr(1) : value, TGlobSyntax::Path, !anchored),
             number, true});
        rules.lfsGlobs_.emplace_back(value);
      } else if (keyword == "move") {
        // A space after the value, so that a line ending in " ->" finds its arrow.
        const std::string spaced = std::string(value) + " ";
        const std::size_t arrow = spaced.find(kMoveArrow);
        if (value.empty() || arrow == std::string::npos) {
          throw TLineFault{
              "\"move\" needs a folder, \" -> \" and a path in the trunk "
              "(\"move $/Shop/src/ -> src/\")"};
        }
        // Searches from arrow + 1 and not from the arrow's end, because two arrows can share a
        // blank: in "a -> -> b" they start at 1 and 4.
        if (spaced.find(kMoveArrow, arrow + 1) != std::string::npos) {
          throw TLineFault{"\"move\" holds \" -> \" more than once"};
        }
        // Cut from a string_view, as std::string::substr would return a temporary that the trimmed
        // view outlives.
        const std::string_view from = Trimmed(std::string_view(spaced).substr(0, arrow));
        const std::string_view to =
            Trimmed(std::string_view(spaced).substr(arrow + kMoveArrow.size()));
        if (from.empty()) throw TLineFault{"\"move\" needs a folder before \" -> \""};
        if (to.empty()) {
          throw TLineFault{"\"move\" needs a path in the trunk after \" -> \" (\"/\" for its top)"};
        }
        rules.moves_.push_back({MoveFrom(from), MoveTo(to), number});
      } else {
        throw TLineFault{"unknown rule " + QuotedText(keyword) +
                         " (the rules are exclude, include, move, exclude-label, "
                         "include-label and lfs)"};
      }
    } catch (const TLineFault& fault) {
      throw fail(fault.Text);
    }
  }
  return rules;
}

// lfsGlobs_ is filled together with lfsRules_ and needs no check. A file of comments alone is
// empty here, though Text() is not.
bool TRules::Empty() const {
  return fileRules_.empty() && labelRules_.empty() && lfsRules_.empty() && moves_.empty();
}

TRules::TFolderMatch TRules::MatchFolder(std::string_view folderTCPath) const {
  TFolderMatch match;
  folderTCPath = WithoutLastSlash(folderTCPath);
  const std::string upper = platform::UpperCase(folderTCPath);
  const std::vector<std::string_view> upperSegments = Segments(upper);

  match.states_.reserve(fileRules_.size());
  for (const TGlobRule& rule : fileRules_) {
    // One set of states per file rule, at the rule's own index. With "bin/" ("**", "BIN", "*",
    // "**") and "$/Shop/bin", the bits stay 0b11 through "$" and "SHOP" and are 0b111 after "BIN";
    // any file name then reaches bit 4, and the rule matches. No bits left means that nothing
    // below the folder can match.
    TGlob::TStates states = rule.Glob.Start();
    for (std::size_t i = 0; i < upperSegments.size() && states != 0; ++i) {
      states = rule.Glob.Step(states, upperSegments[i]);
    }
    match.states_.push_back(states);
  }

  for (const TMoveRule& move : moves_) {
    // The size comes first: equal reads as many folder segments as FROM has.
    if (move.UpperFrom.size() > upperSegments.size() ||
        !std::equal(move.UpperFrom.begin(), move.UpperFrom.end(), upperSegments.begin())) {
      continue;
    }
    // The rest by segments, from the path as it is spelt: upper case may change byte lengths
    // but never where the "/" are.
    std::string movedTo = move.To;
    // With "move $/Shop/src/ -> lib", "$/Shop/src/Art" skips three segments and gives "lib/Art";
    // for the target "/", held as "", it gives "Art" without a slash in front.
    const std::vector<std::string_view> segments = Segments(folderTCPath);
    for (std::size_t i = move.UpperFrom.size(); i < segments.size(); ++i) {
      if (!movedTo.empty()) movedTo += '/';
      movedTo += segments[i];
    }
    match.movedTo_ = std::move(movedTo);
    match.moveLine_ = move.Line;
    break;
  }
  return match;
}

TRules::TFileDecision TRules::ForFile(const TFolderMatch& folder, std::string_view fileName) const {
  TFileDecision decision;
  // Set whether or not the file is included; a caller that wants only the moves of converted files
  // has to filter.
  decision.MovedTo = folder.movedTo_;
  decision.MoveLine = folder.moveLine_;
  if (fileRules_.empty()) return decision;
  if (folder.states_.size() != fileRules_.size()) {
    throw std::invalid_argument("a folder match made by other rules, or by none");
  }
  const std::string upperName = platform::UpperCase(fileName);
  for (std::size_t i = fileRules_.size(); i-- > 0;) {
    const TGlob::TStates states = folder.states_[i];
    if (states != 0 && fileRules_[i].Glob.Accepts(fileRules_[i].Glob.Step(states, upperName))) {
      decision.Included = fileRules_[i].Include;
      decision.RuleLine = fileRules_[i].Line;
      break;
    }
  }
  return decision;
}

TRules::TFileDecision TRules::ForFile(std::string_view tcPath) const {
  // "$/Shop/bin/setup.exe" parts into "$/Shop/bin" and "setup.exe"; a bare name is matched with an
  // empty folder path, which has no segments.
  const std::size_t slash = tcPath.rfind('/');
  if (slash == std::string_view::npos) return Decide({}, tcPath);
  return Decide(tcPath.substr(0, slash), tcPath.substr(slash + 1));
}

bool TRules::LabelIncluded(std::string_view name, int* ruleLine) const {
  // Set first, so that each return without a match leaves 0.
  if (ruleLine != nullptr) *ruleLine = 0;
  if (labelRules_.empty()) return true;
  const std::string upper = platform::UpperCase(name);
  for (std::size_t i = labelRules_.size(); i-- > 0;) {
    if (labelRules_[i].Glob.Matches(upper)) {
      if (ruleLine != nullptr) *ruleLine = labelRules_[i].Line;
      return labelRules_[i].Include;
    }
  }
  return true;
}

bool TRules::IsLfs(std::string_view trunkPath, int* ruleLine) const {
  if (ruleLine != nullptr) *ruleLine = 0;
  if (lfsRules_.empty()) return false;
  const std::string upper = platform::UpperCase(trunkPath);
  // No lfs line takes a file back out, so the first match settles it and the order matters only
  // for the line reported.
  for (const TGlobRule& rule : lfsRules_) {
    if (rule.Glob.Matches(upper)) {
      if (ruleLine != nullptr) *ruleLine = rule.Line;
      return true;
    }
  }
  return false;
}
