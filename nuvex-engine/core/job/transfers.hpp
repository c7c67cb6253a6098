#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/core/job/job_command.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/core/job/output_hooks.hpp"
#include "nuvex-engine/core/limits/limiter.hpp"
#include "nuvex-engine/core/job/stream_job_request.hpp"
#include "nuvex-engine/core/job/finished_download.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/resume_state.hpp"

// The transfers a job task runs. They live above the core (the segmented transfer, the stream
// job) and are handed to the job start as interfaces.
namespace nuvex::engine::core {

class Engine;

// Everything a segmented transfer takes over for one run.
struct SegmentedRun {
  records::DownloadRequest request;
  std::optional<records::ResumeState> saved;
  std::vector<std::shared_ptr<Limiter>> limiters;  // besides the engine's and the job's own
  std::shared_ptr<Engine> engine;
  std::shared_ptr<JobHandle> job;
  JobCommandReceiver commands;
  OutputHooks hooks;
};

// How a transfer ended and the state the job keeps as its final state.
struct SegmentedResult {
  JobOutcome outcome;
  std::optional<records::ResumeState> final_state;
};

// The segmented transfer of one scheme family (HTTP(S) or FTP(S)). `run` does the whole
// transfer on the calling thread: it validates a saved state, installs its source, reports
// progress and events, answers commands, and ends with Paused or Cancelled on the job's stop.
class SegmentedTransfer {
 public:
  virtual ~SegmentedTransfer() = default;
  virtual SegmentedResult run(SegmentedRun run) = 0;
};

// Everything a stream job takes for one run; it does not receive the job's commands.
struct StreamRun {
  StreamJobRequest request;
  std::optional<records::ResumeState> saved;
  std::vector<std::shared_ptr<Limiter>> limiters;
  std::shared_ptr<Engine> engine;
  std::shared_ptr<JobHandle> job;
  concurrency::Clock::time_point started;
  OutputHooks hooks;  // told of the work folder before it is made and of the output before it moves
};

// The stream job's result; `state` describes what is on disk (read only when the job failed).
struct StreamResult {
  JobOutcome outcome;
  std::optional<records::ResumeState> state;
};

// An HLS or DASH stream download, run on the calling thread.
class StreamJob {
 public:
  virtual ~StreamJob() = default;
  virtual StreamResult run(StreamRun run) = 0;
};

}  // namespace nuvex::engine::core
