#pragma once

#include <sys/types.h>

#include <vector>

namespace nuvex::video::process::detail {

// Every descendant of the process now, read from /proc/<pid>/task/*/children, parents before
// their children. Processes that end meanwhile simply drop out.
std::vector<pid_t> descendants_of(pid_t pid);

}  // namespace nuvex::video::process::detail
