#pragma once

#include <expected>

#include "nuvex-base/platform/process/child_process.hpp"

namespace nuvex::platform {

// Starts the child with every standard stream on /dev/null and returns at once; a thread of its
// own reaps it when it ends, so no zombie stays behind. Only a failed start is an error.
std::expected<void, ProcessError> start_detached(const ProcessSpec& process);

}  // namespace nuvex::platform
