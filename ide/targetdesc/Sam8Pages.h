#pragma once
#include <span>

#include "common/resources/ResDialog.h"

namespace sam8 {

// The option pages of the descriptor's five option sets, as dialog templates that the options
// dialog finds by the page names the sets list.
extern const std::span<const ResDialog> kPages;

}  // namespace sam8
