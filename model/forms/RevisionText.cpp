/*
 * Drops a CR before an LF and turns any other into LF: "a\r\nb\rc" gives "a\nb\nc".
 */
#include "model/forms/RevisionText.h"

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
