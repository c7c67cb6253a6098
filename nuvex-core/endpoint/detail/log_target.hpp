/*
 * Gives the endpoint's code one shared target name for its log lines.
 */
#pragma once

#include <string_view>

namespace nuvex::core::endpoint::detail {

inline constexpr std::string_view kLogTarget = "nuvex_core::ipc";

}  // namespace nuvex::core::endpoint::detail
