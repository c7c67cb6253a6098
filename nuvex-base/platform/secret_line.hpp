#pragma once

#include <optional>
#include <string>

namespace nuvex::platform {

// A secret handed to a tool through a file instead of its command line, where every user of the
// machine can read it in the process list: the first line of the file ("-": standard input)
// without its line end. nullopt when it cannot be read or the line is empty.
std::optional<std::string> read_secret_line(const std::string& path);

}  // namespace nuvex::platform
