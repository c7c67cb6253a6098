#pragma once

#include <string_view>

namespace nuvex::core::hub {

inline constexpr std::string_view kLogTarget = "nuvex_core::huggingface";

}  // namespace nuvex::core::hub
