#pragma once

#include <string_view>

namespace nuvex::app::shell {

// The target of the program's own log events: the main routine, setup, exit.
inline constexpr std::string_view kLogTarget = "VANDU";

}  // namespace nuvex::app::shell
