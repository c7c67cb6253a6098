#pragma once

#include <string>
#include <string_view>

namespace nuvex::video::command_line {

// The user's text from the video tool's error output: the last line that begins with "ERROR:",
// without that prefix (as often as it repeats) and trimmed; else the last line that is not blank,
// untrimmed; else "unknown error".
std::string ytdlp_error_message(std::string_view error_output);

}  // namespace nuvex::video::command_line
