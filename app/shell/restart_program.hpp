#pragma once

#include <functional>
#include <string>
#include <vector>

namespace nuvex::app::shell {

// Starts this program again in place of the process: `give_up_instance` first (so the new image
// can be the one instance), every descriptor closed at exec, then /proc/self/exe with `args`
// (the program's own command line, its path first). Returns only when the exec failed (logged).
void restart_program(const std::vector<std::string>& args, const std::function<void()>& give_up_instance);

}  // namespace nuvex::app::shell
