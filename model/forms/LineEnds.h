// Line ends of a file's content as Git's `text=auto` judges them, and the conversion between
// CR LF and LF that Git applies to a text, both piece by piece.
//
// A converted blob's length goes into the `data` header before its first byte, and whether
// to convert depends on the content's last byte (a CR there is alone), so a content passes
// twice: once through TLineEndClassifier (with its CRC), then once more, converted or not,
// into the stream. The second read is of a file just checked out, from the system's cache;
// the stream itself cannot be rewound (it may be a pipe).
#pragma once

#include <cstddef>
#include <cstdint>

enum class TLineEndKind {
  Binary,    // a NUL, a CR not followed by LF, or too many control bytes: left alone
  Text,      // a text without CR LF (LF line ends, or none)
  CrLfOnly,  // a text whose every line end is CR LF, at least one
  Mixed,     // a text with both CR LF and bare LF
};

// What Git would do to the content on `git add` with `text=auto`, by its own counts: every
// byte is counted as a line end (CR LF, lone CR, lone LF), a NUL, printable (32 and above
// but DEL, and BS, HT, ESC, FF) or not; a content is binary when it holds a NUL or a lone
// CR, or when its printable bytes divided by 128 are fewer than its other ones. A Ctrl-Z
// (26) as the last byte is not counted against it.
class TLineEndClassifier {
 public:
  void Update(const void* data, std::size_t size);
  // Once the whole content has passed.
  TLineEndKind Kind() const;
  // The content's size with its CR LF pairs made LF.
  std::uint64_t SizeAsLf() const { return size_ - crLf_; }
  std::uint64_t CrLfCount() const { return crLf_; }
  std::uint64_t LoneLfCount() const { return loneLf_; }

 private:
  std::uint64_t size_ = 0;
  std::uint64_t crLf_ = 0;
  std::uint64_t loneCr_ = 0;
  std::uint64_t loneLf_ = 0;
  std::uint64_t nul_ = 0;
  std::uint64_t printable_ = 0;
  std::uint64_t nonprintable_ = 0;
  bool pendingCr_ = false;  // the last piece ended in a CR
  unsigned char last_ = 0;
};

// What goes into the repository for a content of each kind, so that a checkout under
// `* text=auto` gives the same blob again on `git add`: CR LF only texts become LF, as Git
// itself stores them, and are given back with CR LF by a checkout with CR LF line ends
// (core.autocrlf=true, core.eol=crlf); a mixed text is kept as it is and marked `-text`,
// without which Git would take it for one to convert. Everything else is kept as it is.
struct TLineEndHandling {
  bool convertToLf;
  bool markNotText;
};
TLineEndHandling HandlingOf(TLineEndKind kind);

// CR LF to LF, as Git converts a text it stores; a CR that no LF follows stays. A CR that
// ends a piece waits for the next piece (or Finish) to learn what follows it.
class TCrLfToLf {
 public:
  // Writes the converted piece to `out`, which has room for size + 1 bytes (a CR held from
  // the last piece comes first); returns the bytes written. `out` is not `data`.
  std::size_t Convert(const char* data, std::size_t size, char* out);
  // The CR held at the end, if any: 0 or 1 byte to `out`.
  std::size_t Finish(char* out);

 private:
  bool pendingCr_ = false;
};

// LF to CR LF, what a checkout with CR LF line ends does: the exact inverse of TCrLfToLf for
// a content with no bare LF. `out` has room for 2 * size bytes.
class TLfToCrLf {
 public:
  std::size_t Convert(const char* data, std::size_t size, char* out);
};
