/*
 * Checks how a file's line ends are judged and converted. TLineEndClassifier reads content in
 * pieces and gives a kind, HandlingOf turns the kind into a decision to convert or to mark, and
 * TCrLfToLf and TLfToCrLf do the conversion. One table of contents and kinds, KindCases, serves
 * both the classifier's own test and the one that puts the same files before Git. Since content
 * arrives in pieces, the tests cut it at many places: the classifier and TCrLfToLf must remember a
 * CR from one call to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/forms/LineEnds.h"
#include "tests/model/GitCommand.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace std::string_literals;

// The last piece is cut to what is left. The piece size must not be 0, or the loop would never
// advance; empty content leads to no Update at all, so Kind must also answer for a classifier that
// was given nothing.
TLineEndKind KindInPieces(const std::string& content, std::size_t piece) {
  TLineEndClassifier classifier;
  for (std::size_t at = 0; at < content.size(); at += piece) {
    classifier.Update(content.data() + at, std::min(piece, content.size() - at));
  }
  return classifier.Kind();
}

// The content is a std::string because some cases hold NUL bytes. The kind is what the classifier
// must answer, and the test against Git derives its expected words from it.
struct KindCase {
  const char* name;
  std::string content;
  TLineEndKind kind;
};

// Git's `text=auto` judgement, case by case; each content judged whole, byte by byte and cut
// at every point into two pieces (a CR LF split across pieces among them).
const std::vector<KindCase>& KindCases() {
  // The s suffix keeps the bytes after a NUL, where a plain literal would end. Some literals are
  // split because a hex escape takes in every hex digit that follows, and 'b' is one. Line ends do
  // not count as printable: 127 letters with CR LF are 129 bytes, yet too few for one control
  // byte. "a\vb\n" has only 2 printable bytes for its control byte and is binary, while the 4
  // letters before a final ctrl-z are enough because that byte is not counted.
  static const std::vector<KindCase> kCases = {
      {"empty", "", TLineEndKind::Text},
      {"lf only", "one\ntwo\n", TLineEndKind::Text},
      {"no line end", "one line", TLineEndKind::Text},
      {"crlf only", "one\r\ntwo\r\n", TLineEndKind::CrLfOnly},
      {"crlf, last line without end", "one\r\ntwo", TLineEndKind::CrLfOnly},
      {"crlf alone", "\r\n", TLineEndKind::CrLfOnly},
      {"mixed", "one\r\ntwo\nthree\r\n", TLineEndKind::Mixed},
      {"lone cr", "one\rtwo\r\n", TLineEndKind::Binary},
      {"cr at the end", "one\r\ntwo\r", TLineEndKind::Binary},
      {"cr cr lf", "one\r\r\n", TLineEndKind::Binary},
      {"nul at the start", "\0text\n"s, TLineEndKind::Binary},
      {"nul after 8000 bytes", std::string(8000, 'a') + "\r\n\0b\r\n"s, TLineEndKind::Binary},
      // One control byte per 128 printable ones is still text, one per 127 is not.
      {"128 printable per control", std::string(128, 'a') + "\x01\r\n", TLineEndKind::CrLfOnly},
      {"127 printable per control", std::string(127, 'a') + "\x01\r\n", TLineEndKind::Binary},
      {"bs ht esc ff printable", "\b\t\x1b\f\r\n", TLineEndKind::CrLfOnly},
      {"vt not printable", "a\vb\n", TLineEndKind::Binary},
      {"del not printable",
       "a\x7f"
       "b\n",
       TLineEndKind::Binary},
      {"ctrl-z at the end not counted", "text\r\n\x1a", TLineEndKind::CrLfOnly},
      {"ctrl-z inside counted",
       "a\x1a"
       "b\n",
       TLineEndKind::Binary},
      {"utf-8 is printable", "gr\xc3\xbc\xc3\x9f\r\n", TLineEndKind::CrLfOnly},
  };
  return kCases;
}

TEST(LineEndsTest, KindAsGitJudgesItWholeAndInPieces) {
  for (const KindCase& c : KindCases()) {
    SCOPED_TRACE(c.name);
    // A piece longer than the content hands it over in a single Update.
    EXPECT_EQ(KindInPieces(c.content, c.content.size() + 1), c.kind);
    // Byte by byte, each CR ends one Update and its LF begins the next, so the classifier cannot
    // judge a CR until it has seen what follows.
    EXPECT_EQ(KindInPieces(c.content, 1), c.kind);
    // The size limit leaves out only the case of 8006 bytes, where each of the 8007 cuts would
    // read the content again; the other cases have at most 131 bytes. Cuts at 0 and at the end
    // hand over an empty piece, which must change nothing.
    for (std::size_t cut = 0; cut <= c.content.size() && c.content.size() < 200; ++cut) {
      TLineEndClassifier classifier;
      classifier.Update(c.content.data(), cut);
      classifier.Update(c.content.data() + cut, c.content.size() - cut);
      ASSERT_EQ(classifier.Kind(), c.kind) << "cut at " << cut;
    }
  }
}

// The cuts must ascend and stay within the content, since to - from would wrap around otherwise.
// No cuts means a single piece.
std::string ToLfInPieces(const std::string& content, const std::vector<std::size_t>& cuts) {
  TCrLfToLf convert;
  std::string out;
  std::size_t from = 0;
  // A CR at the end of a piece cannot be written until the next byte is known, so a piece may give
  // one byte more than it holds: "\r" gives nothing, then "a" gives two bytes.
  std::vector<char> buffer(content.size() + 1);
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const std::size_t to = i < cuts.size() ? cuts[i] : content.size();
    out.append(buffer.data(), convert.Convert(content.data() + from, to - from, buffer.data()));
    from = to;
  }
  // A CR that ends the content is still held back after the last piece, and only Finish gives it
  // out. Without this call "end\r" would lose its last byte.
  out.append(buffer.data(), convert.Finish(buffer.data()));
  return out;
}

std::string ToCrLf(const std::string& content) {
  // Twice the size is enough for the worst case, content made of LF alone: "\n\n\n" takes 6 bytes.
  std::vector<char> buffer(2 * content.size());
  return std::string(buffer.data(),
                     TLfToCrLf().Convert(content.data(), content.size(), buffer.data()));
}

// Converted at every cut into two and into three pieces, the content comes out as converted
// whole, with the size the classifier foretold; a CR LF only text comes back from LF exactly.
TEST(LineEndsTest, ConversionRoundTripsAtEveryCut) {
  // Only the CR right before an LF goes: "\r\r\n" becomes "\r\n", and a CR elsewhere stays. The
  // conversion does not ask for the kind, so contents that would never be converted in practice
  // are tried too.
  const struct {
    std::string content;
    std::string asLf;
  } kCases[] = {
      {"one\r\ntwo\r\n\r\nlast", "one\ntwo\n\nlast"},
      {"\r\n\r\n\r\n", "\n\n\n"},
      {"lone\r cr and\r\r\n crs at the end\r\r", "lone\r cr and\r\n crs at the end\r\r"},
      {"\rmixed\nand\r\n", "\rmixed\nand\n"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.content);
    const std::size_t n = c.content.size();
    EXPECT_EQ(ToLfInPieces(c.content, {}), c.asLf);
    for (std::size_t first = 0; first <= n; ++first) {
      // Starting at first makes the middle piece empty at times, and cuts at the ends make it two
      // pieces or one. For the 6 bytes of three CR LF this gives 28 pairs.
      for (std::size_t second = first; second <= n; ++second) {
        ASSERT_EQ(ToLfInPieces(c.content, {first, second}), c.asLf)
            << "cut at " << first << " and " << second;
      }
    }
    TLineEndClassifier classifier;
    classifier.Update(c.content.data(), n);
    // Only the first two contents get here. The first has 16 bytes and 3 CR LF, so the classifier
    // must foretell 13. For other kinds the way back would not be exact, as each LF becomes CR LF,
    // also one that had no CR before.
    if (classifier.Kind() == TLineEndKind::CrLfOnly) {
      EXPECT_EQ(classifier.SizeAsLf(), c.asLf.size());
      EXPECT_EQ(ToCrLf(c.asLf), c.content);
    }
  }
}

TEST(LineEndsTest, HandlingOfEachKind) {
  // At most one of the two answers is true for a kind. Mixed content is kept as it is, since after
  // conversion to LF nothing would tell which lines had ended in CR LF; the mark keeps it from
  // being treated as text.
  const struct {
    TLineEndKind kind;
    bool convertToLf;
    bool markNotText;
  } kCases[] = {
      {TLineEndKind::Binary, false, false},
      {TLineEndKind::Text, false, false},
      {TLineEndKind::CrLfOnly, true, false},
      {TLineEndKind::Mixed, false, true},
  };
  for (const auto& c : kCases) {
    const TLineEndHandling handling = HandlingOf(c.kind);
    EXPECT_EQ(handling.convertToLf, c.convertToLf) << static_cast<int>(c.kind);
    EXPECT_EQ(handling.markNotText, c.markNotText) << static_cast<int>(c.kind);
  }
}

// Git itself on the same contents: `git ls-files --eol` shows how it judges the file in the
// work tree (-text, lf, crlf, mixed, none) and, once `git add` has stored it under
// `* text=auto`, what it stored, which is what we would put in the blob.
TEST(LineEndsTest, GitJudgesAndStoresTheCasesAsWeDo) {
  testing_support::ScratchDir repo;
  if (!git_command::InitRepository(repo.Path())) GTEST_SKIP() << "no git to run";
  // Must be there before the files are added, since the attribute decides what `git add` stores.
  testing_support::WriteFile(repo / ".gitattributes", "* text=auto\n");
  const std::vector<KindCase>& cases = KindCases();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Numbered names, because the case names hold blanks and commas. The number is the index into
    // the table and leads back to the case below.
    testing_support::WriteFile(repo / ("case" + std::to_string(i)), cases[i].content);
  }
  bool ok = false;
  // The two settings override the user's own configuration for this command. With core.safecrlf
  // set to true, Git would refuse to add a file whose conversion cannot be undone, such as the
  // mixed one.
  git_command::Git(repo.Path(), "-c core.autocrlf=false -c core.safecrlf=false add -A", ok);
  ASSERT_TRUE(ok);
  const std::string eol = git_command::Git(repo.Path(), "ls-files --eol", ok);
  ASSERT_TRUE(ok);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const KindCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string name = "case" + std::to_string(i);
    // The name stands at the end of its line after a tab. With the tab and the LF around it,
    // "case1" does not match the line of "case10", nor does .gitattributes get in the way.
    const std::size_t line = eol.find("\t" + name + "\n");
    ASSERT_NE(line, std::string::npos) << eol;
    // The line begins after the LF before it, or at 0 if it is the first one.
    const std::size_t start =
        eol.rfind('\n', line) == std::string::npos ? 0 : eol.rfind('\n', line) + 1;
    const std::string info = eol.substr(start, line - start);
    const std::size_t w = info.find("w/");
    // Takes the word between "w/" and the next blank: "i/lf w/crlf attr/text=auto" gives "crlf".
    // The "i/" word before it is about the stored content, not the file in the work tree.
    const std::string judged = info.substr(w + 2, info.find(' ', w) - w - 2);
    const char* expected = "none";
    switch (c.kind) {
      case TLineEndKind::Binary:
        expected = "-text";
        break;
      case TLineEndKind::Text:
        // Git has two words where we have one kind: text without any LF, the empty file included,
        // is "none".
        expected = c.content.find('\n') == std::string::npos ? "none" : "lf";
        break;
      case TLineEndKind::CrLfOnly:
        expected = "crlf";
        break;
      case TLineEndKind::Mixed:
        expected = "mixed";
        break;
    }
    EXPECT_EQ(judged, expected) << info;
    if (c.kind == TLineEndKind::Mixed) continue;  // Git would convert it; we keep and mark it
    // The colon names the blob in the index, so no commit is needed.
    const std::string stored = git_command::Git(repo.Path(), "cat-file blob :" + name, ok);
    ASSERT_TRUE(ok);
    // HandlingOf decides here too, so judgement, decision and conversion are checked together
    // against the bytes that Git stored.
    EXPECT_EQ(stored, HandlingOf(c.kind).convertToLf ? ToLfInPieces(c.content, {}) : c.content);
  }
}

}  // namespace
