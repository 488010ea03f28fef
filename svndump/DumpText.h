// Dump text primitives: UTF-8 text, property blocks and svn:date values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/forms/RevisionText.h"
#include "model/time/PackedTime.h"
#include "svndump/DumpStream.h"

// Writes the UTF-8 bytes of `text` (the system's texts are UTF-8 already).
void WriteDumpString(TDumpStream& stream, std::string_view text);

// The properties of one revision or node, in the order added.
class TSVNPropertyRecord {
 public:
  // An empty value is left out; the same key twice is stored twice.
  void AddProperty(const std::string& key, const std::string& value);
  void Clear();
  // "K n\nkey\nV n\nvalue\n" per pair, then "PROPS-END\n"; lengths in UTF-8 bytes.
  void GetPropsText(std::string& text) const;

 private:
  std::vector<std::string> Items;  // key, value, key, value, ...
};

// "yyyy-mm-ddThh:nn:ss.0Z" from a packed date and time (the log's line ends are the plan's:
// model/forms/RevisionText.h). Throws InvalidDateError for a field out of range.
std::string FormatSvnDate(TPackedTime timestamp);
