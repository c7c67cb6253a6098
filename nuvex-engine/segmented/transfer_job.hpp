#pragma once

#include <cstdint>
#include <optional>

#include "nuvex-engine/core/job/job_events.hpp"
#include "nuvex-engine/core/job/stop_reason.hpp"
#include "nuvex-engine/segmented/finish_transfer.hpp"

namespace nuvex::engine::segmented {

// The connection counts and bytes a supervisor reports on every tick.
struct TransferProgress {
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
  std::uint64_t active = 0;
  std::uint64_t wanted = 0;
  bool operator==(const TransferProgress&) const = default;
};

// What the supervisor and its workers need of the job that runs them (the job handle provides
// it), on top of what the finish step needs.
class TransferJob : public FinishingJob {
 public:
  // Sends one event on the job's event channel; an event nobody receives is dropped.
  virtual void emit(core::JobEvent event) = 0;
  // Whether the server can resume this download (read under the "job meta lock").
  virtual bool is_resumable() const = 0;
  virtual void update_progress(const TransferProgress& progress) = 0;
  // The pending stop reason; None when no stop was requested.
  virtual core::StopReason stop_reason() const = 0;
};

}  // namespace nuvex::engine::segmented
