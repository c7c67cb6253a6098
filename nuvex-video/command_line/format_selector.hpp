#pragma once

#include <string>

#include "nuvex-video/records/choice.hpp"

namespace nuvex::video::command_line {

// The "-f" value for a quality choice: its own streams first, then the best streams under its
// height, then the best single file ("137+140/bv*[height<=1080]+ba/b[height<=1080]/b"; "ba/b" for
// audio without ids).
std::string format_selector(const records::Choice& choice);

}  // namespace nuvex::video::command_line
