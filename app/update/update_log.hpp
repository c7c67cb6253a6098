#pragma once

#include <string_view>

namespace nuvex::app::update {

// The self-updater's log target.
inline constexpr std::string_view kLogTarget = "VANDU::updates";

}  // namespace nuvex::app::update
