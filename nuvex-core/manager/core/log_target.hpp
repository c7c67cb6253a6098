#pragma once

#include <string_view>

namespace nuvex::core::manager::core {

// The log target of the Core.
inline constexpr std::string_view kLogTarget = "nuvex_core::manager";

}  // namespace nuvex::core::manager::core
