#pragma once

#include <string_view>

namespace nuvex::core::manager::jobs {

// The log target of the job runners.
inline constexpr std::string_view kLogTarget = "nuvex_core::manager::jobs";

}  // namespace nuvex::core::manager::jobs
