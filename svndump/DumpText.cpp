#include "svndump/DumpText.h"

#include <stdexcept>

void WriteDumpString(TDumpStream& stream, const std::string& text) { stream.Write(text); }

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

std::string FormatSvnDate(std::int32_t timestamp) {
  const TDateTime time = UnpackTime(timestamp);
  // Spelled digit by digit: formatting through snprintf cost more than the rest of the
  // revision's header.
  std::string date = "0000-00-00T00:00:00.0Z";
  auto put = [&](std::size_t at, int value, int width) {
    for (auto i = static_cast<std::size_t>(width); i-- > 0; value /= 10) {
      date[at + i] = static_cast<char>('0' + value % 10);
    }
  };
  put(0, time.Year, 4);
  put(5, time.Month, 2);
  put(8, time.Day, 2);
  put(11, time.Hours, 2);
  put(14, time.Minutes, 2);
  put(17, time.Seconds, 2);
  return date;
}
