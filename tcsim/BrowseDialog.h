// The stand-in's own folder picker, for when neither TCSIM_BROWSE nor the repository answers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tcsim {

// Shows a modal list of `entries` (UTF-8) titled `caption`; the chosen index, or nullopt for
// cancel. Where there is no window system, always cancel.
std::optional<std::size_t> ShowBrowseDialog(const std::u16string& caption,
                                            const std::vector<std::string>& entries);

}  // namespace tcsim
