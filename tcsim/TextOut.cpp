/*
 * Converts texts to the ANSI code page and copies them into the caller's fixed buffers.
 */
#include "tcsim/TextOut.h"

#include <algorithm>
#include <cstring>

#include "platform/Text.h"

namespace tcsim {

std::string Ansi(std::string_view utf8) { return platform::Utf8ToAnsi(utf8); }

void PutText(char* buffer, std::size_t size, std::string_view utf8) {
  if (buffer == nullptr || size == 0) return;
  std::string ansi = Ansi(utf8);
  // With size 4, "abcde" is cut to "abc" plus the zero.
  std::size_t n = std::min(ansi.size(), size - 1);
  std::memcpy(buffer, ansi.data(), n);
  buffer[n] = '\0';
}

}  // namespace tcsim
