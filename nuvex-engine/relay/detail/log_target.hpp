#pragma once

#include <string_view>

namespace nuvex::engine::relay::detail {

// The relay's own log target.
inline constexpr std::string_view kRelayLogTarget = "nuvex_engine::relay";

}  // namespace nuvex::engine::relay::detail
