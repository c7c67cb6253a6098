#pragma once

#include <expected>
#include <string>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/platform/process/spawn.hpp"

namespace nuvex::video::process {

// Sends each line the pipe carries as a text of its own: read through an 8 KiB buffer up to each
// line feed, decoded as UTF-8 (U+FFFD for invalid bytes), every carriage return and line feed at
// its end removed; empty lines as empty texts; a last line without line feed at the end. Ends at
// the pipe's end, a read error or when the receiver has gone; the sender is then dropped.
void forward_lines(platform::Fd pipe, concurrency::Sender<std::string> lines);

// forward_lines on a thread of its own called `thread_name` (the system keeps 15 bytes).
std::expected<concurrency::TaskResult<void>, concurrency::TaskFailure> spawn_forward_lines(
    std::string thread_name, platform::Fd pipe, concurrency::Sender<std::string> lines);

}  // namespace nuvex::video::process
