#pragma once

#include <string_view>

namespace nuvex::app::relay {

// The target of the program's relay events: its start and the pages' commands.
inline constexpr std::string_view kRelayLogTarget = "VANDU::relay";

}  // namespace nuvex::app::relay
