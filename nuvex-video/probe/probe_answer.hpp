#pragma once

#include <string_view>

namespace nuvex::video::probe {

// The JSON answer in the video tool's standard output: the first line (cut at line feeds, a
// carriage return before one dropped) whose first character other than white space is "{",
// unchanged; the whole output when no line is.
std::string_view probe_answer(std::string_view output);

}  // namespace nuvex::video::probe
