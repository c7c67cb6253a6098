#pragma once

#include <string_view>

namespace nuvex::app::integration {

// The target of the browser integration's log events.
inline constexpr std::string_view kIntegrationTarget = "VANDU::integration";

}  // namespace nuvex::app::integration
