/*
 * Builds the text parts of dump records: key and value pairs gathered in one flat list become a
 * length-prefixed property block, and a packed time becomes a date.
 */
#include "svndump/DumpText.h"

#include <stdexcept>

void WriteDumpString(TDumpStream& stream, std::string_view text) { stream.Write(text); }

void TSVNPropertyRecord::AddProperty(const std::string& key, const std::string& value) {
  if (key.empty()) throw std::invalid_argument("TSVNPropertyRecord::AddProperty: empty key");
  if (value.empty()) return;
  Items.push_back(key);
  Items.push_back(value);
}

void TSVNPropertyRecord::Clear() { Items.clear(); }

void TSVNPropertyRecord::GetPropsText(std::string& text) const {
  text.clear();
  for (std::size_t i = 0; i + 1 < Items.size(); i += 2) {
    const std::string& key = Items[i];
    const std::string& value = Items[i + 1];
    text += "K ";
    // The length counts bytes, not characters: the key svn:log gives K 7, and a value of one
    // two-byte letter gives V 2.
    text += std::to_string(key.size());
    text += '\n';
    text += key;
    text += "\nV ";
    text += std::to_string(value.size());
    text += '\n';
    text += value;
    text += '\n';
  }
  text += "PROPS-END\n";
}

std::string FormatSvnDate(TPackedTime timestamp) { return timestamp.SvnDateText(); }
