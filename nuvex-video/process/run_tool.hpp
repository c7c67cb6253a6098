#pragma once

#include <expected>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/process/tool_process.hpp"

namespace nuvex::video::process {

// Runs the tool with the arguments to its end on the calling thread and collects its output.
// Whether the exit status means success is the caller's decision. The start's failure is
// VideoError::Io. After `limit` on `clock` (counted from the start of the wait) the tool's group
// is killed and the result is ToolFailed {kind, no code, "timed out after <whole seconds>s"}; a
// stop kills it the same way and gives Cancelled.
std::expected<ToolOutput, errors::VideoError> run_tool(tools::ToolKind kind, const std::filesystem::path& program,
                                                       const std::vector<std::string>& args,
                                                       concurrency::Clock::duration limit, std::stop_token stop = {},
                                                       const concurrency::Clock& clock = concurrency::steady_clock());

// The waiting half of run_tool for a tool the caller started (spawn_in_job): the output, or the
// limit's ToolFailed, Cancelled on a stop, Io when waiting fails.
std::expected<ToolOutput, errors::VideoError> wait_tool(ToolProcess& process, tools::ToolKind kind,
                                                        concurrency::Clock::duration limit, std::stop_token stop = {},
                                                        const concurrency::Clock& clock = concurrency::steady_clock());

// "timed out after 60s": the message of a run that ran out of time.
std::string timed_out_message(concurrency::Clock::duration limit);

}  // namespace nuvex::video::process
