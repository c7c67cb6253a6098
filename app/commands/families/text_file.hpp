#pragma once

#include <string>

#include "app/commands/command.hpp"

namespace nuvex::app::commands {

// The whole file as text (read on the calling thread: run it on the blocking pool): the system's
// message when it cannot be read, the path and "not valid UTF-8" when its bytes are not UTF-8.
Handled<std::string> read_text_file(const std::string& path);

}  // namespace nuvex::app::commands
