#pragma once

#include <expected>
#include <stop_token>
#include <string>
#include <vector>

// One external program run to its end by the calling thread: in a process group of its own, with
// standard input and output on /dev/null, killed (with its group) when the program that started
// it dies or the caller's stop comes.
namespace nuvex::engine::media {

struct ChildEnd {
  bool signaled = false;
  int code = 0;        // the exit code, or the signal's number when signaled
  std::string stderr;  // the last 64 KiB the child wrote there, when captured
};

// "exit code: N", or "signal: N" for a death by signal.
std::string exit_status_text(const ChildEnd& end);

struct ChildFailure {
  bool stopped = false;  // the stop came first; the child was killed and reaped
  std::string text;      // why it could not be started (the system's text)
};

// Runs argv[0] (looked up through PATH when it has no slash) with the arguments. Standard error
// goes to a pipe that is read into `ChildEnd::stderr` when `capture_stderr`, else to /dev/null.
std::expected<ChildEnd, ChildFailure> run_child(const std::vector<std::string>& argv, bool capture_stderr,
                                                std::stop_token stop);

}  // namespace nuvex::engine::media
