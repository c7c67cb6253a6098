#pragma once

#include <string_view>

namespace nuvex::app::shell {

// The target of the program's own log events: the main routine, setup, exit.
inline constexpr std::string_view kLogTarget = "VANDU";
// The target of the window manager's events: windows opened, shown, released, their state saved.
inline constexpr std::string_view kWindowsTarget = "VANDU::windows";

}  // namespace nuvex::app::shell
