/*
 * Turns check-out requests, answers and session results into single lines of text and back. The
 * writers build a line through Append, which parts and escapes the fields, and close it with a
 * line end. The readers split it through Fields, then check tag, field count and numbers, and give
 * none when one of these does not fit. Fields are known by position alone, so a writer and its
 * reader must change together. A reader needs the line without its closing line end, which Fields
 * would keep in the last field.
 */
#include "model/run/CheckOutWire.h"

#include <charconv>
#include <string_view>

namespace {

constexpr std::string_view kRequestTag = "check-out";
constexpr std::string_view kAnswerTag = "checked-out";
constexpr std::string_view kSessionTag = "session";

void Append(std::string& line, std::string_view field) {
  // The tab depends on the line being non-empty, so the first field must not be empty; each line
  // starts with a tag.
  if (!line.empty()) line += '\t';
  for (const char c : field) {
    switch (c) {
      case '\\':
        line += "\\\\";
        break;
      case '\t':
        line += "\\t";
        break;
      case '\n':
        line += "\\n";
        break;
      case '\r':
        line += "\\r";
        break;
      default:
        line += c;
    }
  }
}

template <typename Number>
void AppendNumber(std::string& line, Number value) {
  Append(line, std::to_string(value));
}

// The fields of a line, unescaped; none for a broken escape.
std::optional<std::vector<std::string>> Fields(const std::string& line) {
  // One field exists from the start, so a trailing tab yields an empty last field: "a", tab gives
  // "a" and "".
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c != '\\') {
      fields.back() += c;
    } else if (++i < line.size()) {
      switch (line[i]) {
        case '\\':
          fields.back() += '\\';
          break;
        case 't':
          fields.back() += '\t';
          break;
        case 'n':
          fields.back() += '\n';
          break;
        case 'r':
          fields.back() += '\r';
          break;
        default:
          return std::nullopt;
      }
    } else {
      // A backslash with nothing after it, as in a line cut inside an escape.
      return std::nullopt;
    }
  }
  return fields;
}

// The whole field must be the number: "12x", an empty field or a value out of Number's range is
// refused.
template <typename Number>
bool ReadNumber(const std::string& field, Number& value) {
  const char* end = field.data() + field.size();
  const auto [at, error] = std::from_chars(field.data(), end, value);
  return error == std::errc() && at == end && !field.empty();
}

}  // namespace

std::string RequestLine(const TCheckOutRequest& request) {
  std::string line;
  Append(line, kRequestTag);
  AppendNumber(line, request.FileID);
  AppendNumber(line, request.RevisionID);
  Append(line, request.RevisionName);
  Append(line, request.Folder);
  return line + '\n';
}

std::optional<TCheckOutRequest> ReadRequestLine(const std::string& line) {
  const auto fields = Fields(line);
  TCheckOutRequest request;
  if (!fields || fields->size() != 5 || (*fields)[0] != kRequestTag ||
      !ReadNumber((*fields)[1], request.FileID) || !ReadNumber((*fields)[2], request.RevisionID)) {
    return std::nullopt;
  }
  request.RevisionName = (*fields)[3];
  request.Folder = (*fields)[4];
  return request;
}

std::string AnswerLine(const TCheckOutAnswer& answer) {
  std::string line;
  Append(line, kAnswerTag);
  AppendNumber(line, answer.Code);
  AppendNumber(line, answer.RevisionID);
  Append(line, answer.ErrorText);
  // The count lets the reader refuse a line that lacks entries.
  AppendNumber(line, answer.Entries.size());
  for (const platform::DirectoryEntry& entry : answer.Entries) {
    Append(line, entry.isFile ? "f" : "d");
    Append(line, entry.name);
  }
  return line + '\n';
}

std::optional<TCheckOutAnswer> ReadAnswerLine(const std::string& line) {
  const auto fields = Fields(line);
  TCheckOutAnswer answer;
  std::size_t count = 0;
  // Two entries make 5 + 2 * 2 = 9 fields. The total is odd, so each kind read below has a name
  // after it.
  if (!fields || fields->size() < 5 || (*fields)[0] != kAnswerTag ||
      !ReadNumber((*fields)[1], answer.Code) || !ReadNumber((*fields)[2], answer.RevisionID) ||
      !ReadNumber((*fields)[4], count) || fields->size() != 5 + 2 * count) {
    return std::nullopt;
  }
  answer.ErrorText = (*fields)[3];
  for (std::size_t i = 5; i < fields->size(); i += 2) {
    const std::string& kind = (*fields)[i];
    if (kind != "f" && kind != "d") return std::nullopt;
    answer.Entries.push_back({(*fields)[i + 1], kind == "f"});
  }
  return answer;
}

std::string SessionLine(const std::string& failure) {
  std::string line;
  Append(line, kSessionTag);
  // An empty failure still adds its tab, so the reader finds two fields.
  Append(line, failure);
  return line + '\n';
}

std::optional<std::string> ReadSessionLine(const std::string& line) {
  const auto fields = Fields(line);
  if (!fields || fields->size() != 2 || (*fields)[0] != kSessionTag) return std::nullopt;
  return (*fields)[1];
}
