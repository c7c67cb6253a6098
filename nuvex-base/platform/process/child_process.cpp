/*
 * Turns a child's end, or a failed start, into a number or text, preferring the exit code over the
 * signal.
 */
#include "nuvex-base/platform/process/child_process.hpp"

#include <cstring>

namespace nuvex::platform {

int ExitStatus::shell_code() const {
  // A child killed by signal 9 gives 137; with neither field set the result is -1.
  if (code) return *code;
  if (signal) return 128 + *signal;
  return -1;
}

std::string ExitStatus::text() const {
  if (code) return "exit code: " + std::to_string(*code);
  if (signal) return "signal: " + std::to_string(*signal);
  return "unknown status";
}

std::string ProcessError::message() const { return program + ": " + std::strerror(error); }

}  // namespace nuvex::platform
