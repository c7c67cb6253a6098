#pragma once

#include <sys/types.h>

#include <vector>

namespace nuvex::video::process::test {

// Whether the process has ended: no /proc entry, or only a zombie left.
bool ended(pid_t pid);

// The live (not zombie) processes whose process group is `group`.
std::vector<pid_t> live_members_of_group(pid_t group);

}  // namespace nuvex::video::process::test
