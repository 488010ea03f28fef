#include "svndump/DumpText.h"

#include <cstdio>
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

std::string NormalizeLogText(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      result += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      result += '\n';
    }
  }
  return result;
}

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::string FormatSvnDate(std::int32_t timestamp) {
  const auto packed = static_cast<std::uint32_t>(timestamp);
  const int year = 1980 + static_cast<int>(packed >> 25);
  const int month = static_cast<int>((packed >> 21) & 0x0F);
  const int day = static_cast<int>((packed >> 16) & 0x1F);
  const int hours = static_cast<int>((packed >> 11) & 0x1F);
  const int minutes = static_cast<int>((packed >> 5) & 0x3F);
  const int seconds = static_cast<int>(packed & 0x1F) * 2;

  const bool valid = month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
                     hours <= 23 && minutes <= 59 && seconds <= 59;
  if (!valid) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hours,
                  minutes, seconds);
    throw InvalidDateError("Invalid date and time " + std::string(text) + " in timestamp " +
                           std::to_string(timestamp));
  }
  // Spelled digit by digit: formatting through snprintf cost more than the rest of the
  // revision's header.
  std::string date = "0000-00-00T00:00:00.0Z";
  auto put = [&](std::size_t at, int value, int width) {
    for (auto i = static_cast<std::size_t>(width); i-- > 0; value /= 10) {
      date[at + i] = static_cast<char>('0' + value % 10);
    }
  };
  put(0, year, 4);
  put(5, month, 2);
  put(8, day, 2);
  put(11, hours, 2);
  put(14, minutes, 2);
  put(17, seconds, 2);
  return date;
}
