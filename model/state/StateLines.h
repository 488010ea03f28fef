// The lines of a state text: each its kind, then its fields, each after a tab (a tab, line end
// or "%" in a text as %09, %0A, %0D, %25). Written and read in place, without a string per
// field: the state of a long history has many lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/time/PackedTime.h"

class TStateLines {
 public:
  TStateLines& Begin(std::string_view kind) {
    text_ += kind;
    return *this;
  }
  TStateLines& Text(std::string_view field);
  TStateLines& Number(std::int64_t value);
  void End() { text_ += '\n'; }

  std::string& Whole() { return text_; }

 private:
  std::string text_;
};

// One line of a state text, read field by field: a number is read straight from the text, and
// only a text field becomes a string. Throws StateFileError.
class TLineReader {
 public:
  TLineReader(std::string_view line, std::size_t lineNumber)
      : rest_(line), lineNumber_(lineNumber) {}

  bool More() const { return more_; }

  // The next field as it stands; throws when the line has no more.
  std::string_view Raw();
  std::string Text();
  std::int32_t Int() { return static_cast<std::int32_t>(Number(INT32_MIN, INT32_MAX)); }
  std::uint32_t ID() { return static_cast<std::uint32_t>(Number(0, UINT32_MAX)); }
  TPackedTime Time() { return TPackedTime(Int()); }

  // The next field as a number of at most 12 characters, a "-" first for one below 0; read
  // as it is scanned: a state has many.
  std::int64_t Number(std::int64_t minimum, std::int64_t maximum);

 private:
  [[noreturn]] void ThrowShort() const;

  std::string_view rest_;
  std::size_t lineNumber_;
  bool more_ = true;
};
