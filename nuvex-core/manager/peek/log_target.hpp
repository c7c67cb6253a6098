#pragma once

#include <string_view>

namespace nuvex::core::manager::peek {

// The log target of the archive peek.
inline constexpr std::string_view kLogTarget = "nuvex_core::manager::peek";

}  // namespace nuvex::core::manager::peek
