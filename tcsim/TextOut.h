// Texts handed to the caller: in the ANSI code page, inside the caller's buffer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tcsim {

// The UTF-8 text as the caller receives it: ANSI, "?" for a character the code page lacks.
std::string Ansi(std::string_view utf8);

// Writes Ansi(utf8) into `buffer` of `size` bytes, cut so that the terminating zero fits.
// A null buffer is left alone.
void PutText(char* buffer, std::size_t size, std::string_view utf8);

}  // namespace tcsim
