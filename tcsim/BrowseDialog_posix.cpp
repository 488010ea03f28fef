/*
 * With no window system to ask, the picker reports cancel at once.
 */
#include "tcsim/BrowseDialog.h"

namespace tcsim {

std::optional<std::size_t> ShowBrowseDialog(const std::u16string&,
                                            const std::vector<std::string>&) {
  return std::nullopt;
}

}  // namespace tcsim
