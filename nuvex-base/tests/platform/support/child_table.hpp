#pragma once

#include <sys/types.h>

#include <optional>

namespace nuvex::platform::test {

// The state letter of a process in /proc (R, S, Z, ...); none when it is gone.
std::optional<char> process_state(pid_t pid);

// How many children of this process are zombies now.
int zombie_children();

}  // namespace nuvex::platform::test
