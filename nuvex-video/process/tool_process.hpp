#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>

#include "nuvex-base/platform/process/child_process.hpp"
#include "nuvex-base/platform/process/spawn.hpp"

namespace nuvex::video::process {

// The result of a finished run.
struct ToolOutput {
  std::int32_t status = 0;  // the exit code; 128 + N for a death by signal N; 0 is success
  std::string stdout;       // everything the tool wrote to standard output
  std::string stderr;       // everything it wrote to standard error
  bool success() const { return status == 0; }
};

// Why a wait gave no output: the stop came first, or waiting itself failed.
struct ToolWaitError {
  bool stopped = false;
  std::error_code error;  // when not stopped
};

// One running tool, in a process group of its own (the job). Dropping it kills whatever is left
// of the group and reaps the tool; the tool has the death signal, so it also ends with the
// thread that started it. Used by one thread at a time: the one that started it.
class ToolProcess {
 public:
  ToolProcess(ToolProcess&& other) noexcept;
  ToolProcess& operator=(ToolProcess&& other) noexcept;
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;
  ~ToolProcess();

  pid_t id() const { return pid_; }
  // Whether the tool leads a group of its own (always, but for tests of the fallback).
  bool has_group() const { return group_; }

  // The read ends of the output pipes (non-blocking), for a caller that reads them itself; a pipe
  // taken reads as empty in wait_with_output.
  platform::Fd take_stdout() { return std::move(out_); }
  platform::Fd take_stderr() { return std::move(err_); }
  // The descriptor that becomes readable once the tool has exited (a pidfd), for a caller that
  // polls it beside the pipes it reads; -1 where the system has none or once the tool is reaped.
  int exit_descriptor() const { return exited_.get(); }

  // Reads both pipes at once to their end (no size limit), then waits for the exit. A process the
  // tool started that keeps the pipes open keeps this waiting. Ends early when `stop` comes.
  std::expected<ToolOutput, ToolWaitError> wait_with_output(std::stop_token stop = {});

  // Ends the tool with everything it started and reaps it: the group is killed (SIGKILL); without
  // a group, the descendants found through /proc are killed first, then the tool. Reports nothing.
  void kill_tree();

 private:
  friend std::expected<ToolProcess, std::error_code> spawn_in_job(const platform::ProcessSpec& command);
  ToolProcess(platform::Spawned spawned, bool group);

  pid_t pid_ = -1;
  bool group_ = false;
  bool reaped_ = false;
  platform::Fd out_;
  platform::Fd err_;
  platform::Fd exited_;  // pidfd: readable once the tool has exited
};

// Starts the prepared command (tool_command) with both output streams on pipes. The I/O error of
// the start (missing program, no permission) is the error.
std::expected<ToolProcess, std::error_code> spawn_in_job(const platform::ProcessSpec& command);

}  // namespace nuvex::video::process
