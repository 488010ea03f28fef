/*
 * Judges content through a byte table and running counts, and converts line ends in either
 * direction. The classifier and TCrLfToLf carry a CR that ends a piece over to the next call, so
 * pieces may be cut anywhere, even inside a CR LF. Kind belongs after the last Update and Finish
 * after the last Convert, because a CR still held then counts as alone.
 */
#include "model/forms/LineEnds.h"

#include <cstring>

namespace {

enum ByteClass : unsigned char { kPrintable, kNonprintable, kNul, kCr, kLf };

// The class of each byte value, by Git's counts.
struct ByteClasses {
  ByteClass of[256];
  // The loop sets the general rule first; the assignments after it override single entries.
  constexpr ByteClasses() : of() {
    for (int c = 0; c < 256; ++c) {
      of[c] = (c < 32 || c == 127) ? kNonprintable : kPrintable;
    }
    of['\b'] = kPrintable;
    of['\t'] = kPrintable;
    of['\033'] = kPrintable;
    of['\f'] = kPrintable;
    of[0] = kNul;
    of['\r'] = kCr;
    of['\n'] = kLf;
  }
};
constexpr ByteClasses kClasses;

}  // namespace

void TLineEndClassifier::Update(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  // An empty piece leaves a held CR waiting, and reading the first and last byte below needs at
  // least one.
  if (size == 0) return;
  size_ += size;
  std::size_t i = 0;
  if (pendingCr_) {
    pendingCr_ = false;
    if (p[0] == '\n') {
      ++crLf_;
      i = 1;
    } else {
      ++loneCr_;
    }
  }
  // Counted in locals: the bytes, read through a char pointer, could otherwise alias the
  // counters, which would then be stored at every byte.
  std::uint64_t printable = 0, nonprintable = 0, nul = 0, loneLf = 0, crLf = 0, loneCr = 0;
  bool pendingCr = false;
  for (; i < size; ++i) {
    switch (kClasses.of[p[i]]) {
      case kPrintable:
        ++printable;
        break;
      case kNul:
        ++nul;
        ++nonprintable;
        break;
      case kNonprintable:
        ++nonprintable;
        break;
      case kLf:
        ++loneLf;
        break;
      case kCr:
        if (i + 1 == size) {
          pendingCr = true;
        } else if (p[i + 1] == '\n') {
          ++crLf;
          // Steps over the LF of the pair, which would otherwise count as a lone one too.
          ++i;
        } else {
          ++loneCr;
        }
        break;
    }
  }
  printable_ += printable;
  nonprintable_ += nonprintable;
  nul_ += nul;
  loneLf_ += loneLf;
  crLf_ += crLf;
  loneCr_ += loneCr;
  pendingCr_ = pendingCr;
  last_ = p[size - 1];
}

TLineEndKind TLineEndClassifier::Kind() const {
  // A final Ctrl-Z was counted as nonprintable, so the subtraction cannot go below zero.
  const std::uint64_t nonprintable = nonprintable_ - (size_ > 0 && last_ == '\032' ? 1 : 0);
  // With one nonprintable byte, 127 printable ones give 0 < 1, which is binary; 128 give 1 < 1,
  // which is not.
  if (loneCr_ > 0 || pendingCr_ || nul_ > 0 || (printable_ >> 7) < nonprintable) {
    return TLineEndKind::Binary;
  }
  if (crLf_ == 0) return TLineEndKind::Text;
  return loneLf_ == 0 ? TLineEndKind::CrLfOnly : TLineEndKind::Mixed;
}

TLineEndHandling HandlingOf(TLineEndKind kind) {
  return {kind == TLineEndKind::CrLfOnly, kind == TLineEndKind::Mixed};
}

std::size_t TCrLfToLf::Convert(const char* data, std::size_t size, char* out) {
  char* to = out;
  const char* from = data;
  const char* const end = data + size;
  if (pendingCr_ && size > 0) {
    pendingCr_ = false;
    // The held CR is written only when no LF follows: "a\r" then "\nb" gives "a" then "\nb".
    if (*from != '\n') *to++ = '\r';
  }
  while (from < end) {
    const auto* cr = static_cast<const char*>(std::memchr(from, '\r', end - from));
    const char* const runEnd = cr != nullptr ? cr : end;
    std::memcpy(to, from, runEnd - from);
    to += runEnd - from;
    if (cr == nullptr) break;
    if (cr + 1 == end) {
      pendingCr_ = true;
    } else if (cr[1] != '\n') {
      *to++ = '\r';
    }
    from = cr + 1;  // the LF after a dropped CR is copied with the next run
  }
  return static_cast<std::size_t>(to - out);
}

std::size_t TCrLfToLf::Finish(char* out) {
  if (!pendingCr_) return 0;
  pendingCr_ = false;
  *out = '\r';
  return 1;
}

// An LF is handled without looking at its neighbours, so nothing is held between pieces and no
// Finish is needed.
std::size_t TLfToCrLf::Convert(const char* data, std::size_t size, char* out) {
  char* to = out;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') *to++ = '\r';
    *to++ = data[i];
  }
  return static_cast<std::size_t>(to - out);
}
