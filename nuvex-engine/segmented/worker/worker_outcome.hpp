#pragma once

#include <chrono>
#include <optional>
#include <string_view>
#include <variant>

#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::segmented {

namespace worker_outcome {
// Nothing to claim, or the source cannot serve this download now. A relay worker that gave its
// claimed range back unserved says so: the range is there for the computer's own workers.
struct NoWork {
  bool handed_back = false;
  bool operator==(const NoWork&) const = default;
};
// More workers were alive than the supervisor wanted.
struct Retired {
  bool operator==(const Retired&) const = default;
};
// The transfer's stop token was triggered.
struct Stopped {
  bool operator==(const Stopped&) const = default;
};
// The connection was given up after a limit reply, or repeated connection failures, while
// other connections of the download were open; with the server's Retry-After.
struct ConnectionLimited {
  std::optional<std::chrono::milliseconds> retry_after;
  bool operator==(const ConnectionLimited&) const = default;
};
// More consecutive failures without progress than the retry limit allows.
struct GaveUp {
  records::EngineError error;
  bool operator==(const GaveUp&) const = default;
};
// A failure that is never retried (the writer's among them).
struct Failed {
  records::EngineError error;
  bool operator==(const Failed&) const = default;
};
}  // namespace worker_outcome

// What a segment worker reports when it ends, exactly once.
using WorkerOutcome = std::variant<worker_outcome::NoWork, worker_outcome::Retired, worker_outcome::Stopped,
                                   worker_outcome::ConnectionLimited, worker_outcome::GaveUp, worker_outcome::Failed>;

// "NoWork", "Retired", ... for logs and test output.
std::string_view outcome_name(const WorkerOutcome& outcome);

}  // namespace nuvex::engine::segmented
