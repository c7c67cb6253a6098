#pragma once

#include <filesystem>

#include "nuvex-base/platform/process/child_process.hpp"

namespace nuvex::video::process {

// The prepared, not yet started command of one tool run: the program path unchanged (a bare name
// is looked up in PATH), no arguments yet (the caller appends them one by one, unchanged), the
// program's environment plus PYTHONUTF8=1 and PYTHONIOENCODING=utf-8, a process group of its own
// (the stand-in for a kill-on-close job object) and the death signal. Standard input is /dev/null
// and the two output pipes are close-on-exec on the program's side (spawn_in_job).
platform::ProcessSpec tool_command(const std::filesystem::path& program);

}  // namespace nuvex::video::process
