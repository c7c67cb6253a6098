#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/platform/process/child_process.hpp"

namespace nuvex::platform {

// The most kept of each captured stream unless the caller says otherwise; the rest is read away.
inline constexpr std::size_t kCaptureStreamLimit = std::size_t{1} << 20;

struct CaptureOptions {
  std::size_t stream_limit = kCaptureStreamLimit;
  // After this long on `clock` the child's process group is killed; none: no limit.
  std::optional<concurrency::Clock::duration> time_limit;
  const concurrency::Clock* clock = &concurrency::steady_clock();
};

struct CapturedRun {
  ExitStatus status;
  std::string out;  // at most `stream_limit` bytes of standard output
  std::string err;  // the same of standard error
  bool timed_out = false;  // the limit ran out and the process group was killed
};

// Starts the child with standard output and standard error on pipes of their own, reads both
// together (poll) until the child has exited, and reaps it. Output the child leaves to a
// grandchild after its own exit is not waited for.
std::expected<CapturedRun, ProcessError> run_captured(const ProcessSpec& process, const CaptureOptions& options = {});

}  // namespace nuvex::platform
