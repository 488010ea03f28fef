// Globs on paths and names, compiled once and matched ignoring letter case.
//
// `*` matches any run of characters within one segment, `**` (a whole segment) any number of
// segments, none included, `?` one character (a Unicode character, not a byte), `[abc]`,
// `[a-z]` and `[!a-z]` (or `[^a-z]`) one character of a class; there are no escapes: `[*]`,
// `[?]` and `[[]` match those characters themselves. Letter case is ignored by matching the
// upper case of both sides (platform::UpperCase); a class range runs between the upper cases
// of its ends.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A glob that is not well formed; the message says what is wrong, without a place.
class TGlobError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TGlobSyntax {
  Path,  // segments parted by "/"; `**` is any number of segments
  Name,  // one text (a label's name) in which "/" is a character like any other
};

// A path glob is matched segment by segment, so that a caller can match the folders of a path
// once and each file name below them on its own: Start, Step per folder segment, Step for the
// name, Accepts. The states are the glob's segments matched so far, one bit each, which is why
// a path glob holds at most kMaxSegments segments.
class TGlob {
 public:
  using TStates = std::uint64_t;
  static constexpr std::size_t kMaxSegments = 63;

  // Throws TGlobError.
  static TGlob Compile(std::string_view glob, TGlobSyntax syntax);

  // Before the first segment.
  TStates Start() const;
  // After one more segment; `upperSegment` is the upper case of its text.
  TStates Step(TStates states, std::string_view upperSegment) const;
  // The whole glob matched by the segments stepped so far.
  bool Accepts(TStates states) const { return (states >> segments_.size()) & 1; }

  // A whole path ("a/b/c", by segments) or name; `upperText` is the upper case of its text.
  bool Matches(std::string_view upperText) const;

  struct TRange {
    char32_t First = 0;
    char32_t Last = 0;
  };
  struct TToken {
    enum class TKind { Literal, One, Star, Class };
    TKind Kind = TKind::Literal;
    std::string Literal;  // upper-cased
    std::vector<TRange> Ranges;
    bool Negated = false;
  };
  struct TSegment {
    bool AnyDepth = false;  // `**`
    std::vector<TToken> Tokens;
  };

 private:
  TStates Closure(TStates states) const;

  TGlobSyntax syntax_ = TGlobSyntax::Path;
  std::vector<TSegment> segments_;  // one for a name glob
};
