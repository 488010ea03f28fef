#include "model/rules/Glob.h"

#include "model/base/QuotedText.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

namespace {

using TToken = TGlob::TToken;
using TKind = TGlob::TToken::TKind;

// The code point at `pos`, moving `pos` past it (a broken byte counts as one character).
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  auto p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  const auto start = p;
  const char32_t cp = platform::utf8::Decode(p, p + (text.size() - pos));
  pos += static_cast<std::size_t>(p - start);
  return cp;
}

void AppendLiteral(std::vector<TToken>& tokens, std::string_view bytes) {
  if (tokens.empty() || tokens.back().Kind != TKind::Literal) tokens.push_back({});
  tokens.back().Literal += bytes;
}

// `text` from `pos`, just after "[": the class up to its "]".
TToken ParseClass(std::string_view text, std::size_t& pos) {
  TToken token;
  token.Kind = TKind::Class;
  if (pos < text.size() && (text[pos] == '!' || text[pos] == '^')) {
    token.Negated = true;
    ++pos;
  }
  bool first = true;
  while (pos < text.size() && (first || text[pos] != ']')) {
    first = false;
    const std::size_t start = pos;
    const char32_t low = NextCodePoint(text, pos);
    char32_t high = low;
    if (pos + 1 < text.size() && text[pos] == '-' && text[pos + 1] != ']') {
      ++pos;
      high = NextCodePoint(text, pos);
      if (high < low) {
        throw TGlobError("the range " + QuotedText(text.substr(start, pos - start)) +
                         " runs backwards (ranges compare upper case)");
      }
    }
    token.Ranges.push_back({low, high});
  }
  if (pos >= text.size()) throw TGlobError("a \"[\" without its \"]\"");
  ++pos;  // the "]"
  return token;
}

bool ClassHolds(const TToken& token, char32_t cp) {
  bool inside = false;
  for (const auto& range : token.Ranges) {
    if (cp >= range.First && cp <= range.Last) inside = true;
  }
  return inside != token.Negated;
}

// The tokens of one segment of a path glob, or of a whole name glob.
std::vector<TToken> ParseTokens(std::string_view text, TGlobSyntax syntax) {
  std::vector<TToken> tokens;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '*') {
      std::size_t run = 0;
      while (pos < text.size() && text[pos] == '*') ++pos, ++run;
      if (run > 2) {
        throw TGlobError(QuotedText(std::string(run, '*')) +
                         " is not a glob: \"*\" matches within a name, \"**\" any number of "
                         "folders");
      }
      if (run == 2 && syntax == TGlobSyntax::Path) {
        throw TGlobError("\"**\" stands for folders, so it is a whole segment (\"a/**/b\")");
      }
      tokens.push_back({TKind::Star, {}, {}, false});
    } else if (c == '?') {
      ++pos;
      tokens.push_back({TKind::One, {}, {}, false});
    } else if (c == '[') {
      ++pos;
      tokens.push_back(ParseClass(text, pos));
    } else {
      const std::size_t start = pos;
      if (NextCodePoint(text, pos) == platform::utf8::kInvalid) {
        throw TGlobError("it is not UTF-8 text");
      }
      AppendLiteral(tokens, text.substr(start, pos - start));
    }
  }
  return tokens;
}

// The tokens match the whole of `text`. Classic wildcard matching with one back-up point:
// only the last `*` seen ever needs to take more characters.
bool MatchTokens(const std::vector<TToken>& tokens, std::string_view text) {
  // Most names fail on a literal start or end ("*.obj"): tell them before any backing up.
  // Comparing bytes is safe there: a UTF-8 literal only ever matches on character bounds.
  if (!tokens.empty()) {
    if (tokens.front().Kind == TKind::Literal && !text.starts_with(tokens.front().Literal)) {
      return false;
    }
    if (tokens.back().Kind == TKind::Literal && !text.ends_with(tokens.back().Literal)) {
      return false;
    }
  }
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t starToken = tokens.size();  // none yet
  std::size_t starText = 0;
  for (;;) {
    if (t < tokens.size()) {
      const TToken& token = tokens[t];
      if (token.Kind == TKind::Star) {
        starToken = t++;
        starText = p;
        continue;
      }
      if (token.Kind == TKind::Literal) {
        if (text.substr(p).starts_with(token.Literal)) {
          p += token.Literal.size();
          ++t;
          continue;
        }
      } else if (p < text.size()) {
        std::size_t next = p;
        const char32_t cp = NextCodePoint(text, next);
        if (token.Kind == TKind::One || ClassHolds(token, cp)) {
          p = next;
          ++t;
          continue;
        }
      }
    } else if (p == text.size()) {
      return true;
    }
    if (starToken == tokens.size() || starText == text.size()) return false;
    NextCodePoint(text, starText);
    p = starText;
    t = starToken + 1;
  }
}

TGlob::TSegment AnySegment() {
  TGlob::TSegment segment;
  segment.Tokens.push_back({TKind::Star, {}, {}, false});
  return segment;
}

}  // namespace

TGlob TGlob::Compile(std::string_view glob, TGlobSyntax syntax) {
  // Upper case once here, once per path by the caller: matching then compares bytes.
  const std::string upper = platform::UpperCase(glob);
  TGlob result;
  result.syntax_ = syntax;
  if (syntax == TGlobSyntax::Name) {
    result.segments_.push_back({false, ParseTokens(upper, syntax)});
    return result;
  }
  std::string_view rest = upper;
  // A glob ending in "/" names a folder: everything below it, never a file of that name.
  const bool folder = rest.ends_with('/');
  if (folder) rest.remove_suffix(1);
  for (;;) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty()) throw TGlobError("an empty segment (\"//\", or \"/\" at the start)");
    TSegment segment;
    if (part == "**") {
      segment.AnyDepth = true;
    } else {
      segment.Tokens = ParseTokens(part, syntax);
    }
    result.segments_.push_back(std::move(segment));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (folder) {
    result.segments_.push_back(AnySegment());
    result.segments_.push_back({true, {}});
  }
  if (result.segments_.size() > kMaxSegments) {
    throw TGlobError("more than " + std::to_string(kMaxSegments) +
                     " segments (\"**\" stands for any number)");
  }
  return result;
}

TGlob::TStates TGlob::Closure(TStates states) const {
  // Ascending, so that "**/**" passes on what the first "**" let through.
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    if (segments_[i].AnyDepth && ((states >> i) & 1)) states |= TStates{1} << (i + 1);
  }
  return states;
}

TGlob::TStates TGlob::Start() const { return Closure(1); }

TGlob::TStates TGlob::Step(TStates states, std::string_view upperSegment) const {
  TStates next = 0;
  for (std::size_t i = 0; i < segments_.size() && (states >> i) != 0; ++i) {
    if (((states >> i) & 1) == 0) continue;
    if (segments_[i].AnyDepth) {
      next |= TStates{1} << i;
    } else if (MatchTokens(segments_[i].Tokens, upperSegment)) {
      next |= TStates{1} << (i + 1);
    }
  }
  return Closure(next);
}

bool TGlob::Matches(std::string_view upperText) const {
  if (syntax_ == TGlobSyntax::Name) return MatchTokens(segments_.front().Tokens, upperText);
  TStates states = Start();
  for (;;) {
    const std::size_t slash = upperText.find('/');
    states = Step(states, upperText.substr(0, slash));
    if (slash == std::string_view::npos || states == 0) break;
    upperText.remove_prefix(slash + 1);
  }
  return Accepts(states);
}
