#pragma once

#include <span>
#include <string>

namespace nuvex::app::shell {

// Whether the command line asks for a hidden start: some argument is exactly "--background" or
// "--minimized" (case-sensitive, anywhere in the list).
bool is_hidden_start(std::span<const std::string> args);

// The launched hidden flag of the process: set once by the main routine before any other thread
// runs, read afterwards.
bool launched_hidden();
void set_launched_hidden(bool hidden);

}  // namespace nuvex::app::shell
