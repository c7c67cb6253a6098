#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "nuvex-engine/core/job/retry_backoff.hpp"
#include "nuvex-engine/segmented/worker/worker.hpp"

// The state of one running segment worker, shared by its request loop and its retry decision.
namespace nuvex::engine::segmented::detail {

inline constexpr std::string_view worker_target = "nuvex_engine::segmented::worker";

struct WorkerClaim {
  SegmentIndex index = 0;
  bool helper = false;
};

// How one request ended.
namespace request_end {
struct SegmentDone {};
struct MoreLeft {};
struct AskAgain {};
struct Stopped {};
}  // namespace request_end
using RequestEnd = std::variant<request_end::SegmentDone, request_end::MoreLeft, request_end::AskAgain,
                                request_end::Stopped, FetchFailure>;

class WorkerRun {
 public:
  explicit WorkerRun(WorkerInputs inputs);

  // The whole life of the worker, leaving included.
  WorkerOutcome run();

 private:
  WorkerOutcome body();
  // Claims work when none is held. An outcome when the worker ends here.
  std::optional<WorkerOutcome> ensure_claim();
  // The end of the next request (none: open to the end of the file), stored as the request's end.
  std::optional<std::uint64_t> requested_end(std::uint64_t segment_end);
  RequestEnd read_request(RangeStream& stream, std::optional<std::uint64_t> requested,
                          std::optional<std::uint64_t> reported);
  // The budget units for one block: from the credit this worker reserved ahead, which is topped
  // up (without waiting) by a reservation chunk, so the shared budget is touched once a chunk
  // rather than once a block. A worker that has to wait holds no credit meanwhile and waits for
  // a whole chunk.
  Result<std::optional<BudgetPermit>> take_budget(std::uint64_t length, std::stop_token stop);
  // Retry (none) or the outcome the failure ends the worker with.
  std::optional<WorkerOutcome> retry_after_failure(const FetchFailure& failure);
  // Starts over from 0 for a server that cannot resume; the outcome when that fails.
  std::optional<WorkerOutcome> restart_from_zero(const records::EngineError& cause);

  // The source's open, with this worker counted as awaiting an answer meanwhile when it holds no
  // opened connection yet; an opened range activates it before the count drops.
  OpenResult open_range(std::optional<std::uint64_t> requested, std::stop_token stop);
  void activate();
  void deactivate();
  void release_claim(bool gave_up);
  // Lowers live when more workers live than wanted; true when this worker retires.
  bool try_retire();
  bool limiters_unlimited() const;
  bool is_relay() const { return relay_tally_ != nullptr; }
  void leave(const WorkerOutcome& outcome);
  void emit(core::JobEvent event) const;

  RunContext& t_;
  std::unique_ptr<RangeSource> source_;
  RelayTally* relay_tally_ = nullptr;
  std::optional<core::HostSlot> slot_;
  std::optional<FirstAssignment> first_;
  WorkerId id_;
  bool may_help_;
  bool slot_active_ = false;
  std::uint64_t request_size_;
  std::uint32_t connection_failures_ = 0;
  bool progress_since_failure_ = false;
  bool has_progressed_ = false;
  BudgetPermit credit_;  // reserved ahead of blocks; given back when a request ends
  std::optional<WorkerClaim> claim_;
  std::uint64_t position_ = 0;
  std::uint32_t attempts_ = 0;
  core::RetryBackoff backoff_;
};

}  // namespace nuvex::engine::segmented::detail
