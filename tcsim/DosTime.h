// Times in the client's packed MS-DOS form.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tcsim {

// "YYYY-MM-DDTHH:MM:SS" (a local time, years 1980 to 2107) packed into the DOS date and time;
// odd seconds round down. nullopt for text of another form or an impossible date or time.
std::optional<std::int32_t> PackDosTime(std::string_view text);

}  // namespace tcsim
