#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "nuvex-engine/core/limits/host_limits.hpp"
#include "nuvex-engine/segmented/range_source.hpp"
#include "nuvex-engine/segmented/segment.hpp"
#include "nuvex-engine/segmented/run_context.hpp"
#include "nuvex-engine/segmented/worker/worker_outcome.hpp"

namespace nuvex::engine::segmented {

// A range the preparation already opened, handed to the first worker: it reads this response
// instead of sending its first request.
struct FirstAssignment {
  std::unique_ptr<RangeStream> stream;
  SegmentIndex segment = 0;
  std::uint64_t start = 0;
  bool helper = false;
  // The end the request asked for (exclusive); none for an open request.
  std::optional<std::uint64_t> requested_end;
  // The end the response said it delivers, when it said.
  std::optional<std::uint64_t> reported_end;
};

struct WorkerInputs {
  // A connection slot already held for the host; without one the worker waits for its own.
  std::optional<core::HostSlot> slot;
  std::optional<FirstAssignment> first;
  // The transfer's shared record; whoever starts the worker joins it before the record goes.
  RunContext& transfer;
  // The worker's own source; a relay source (one with a relay tally) makes a relay worker.
  std::unique_ptr<RangeSource> source;
  WorkerId id = 0;
  // Whether this worker may help a slow segment.
  bool may_help = false;
  // Set by a starter that counted the worker active (and its slot) before starting it, as one
  // starting with the first response's opened connection is: counted only once its thread ran,
  // it would be neither active nor awaiting in between, and a refusal judged then would take the
  // server for allowing one connection fewer.
  bool counted_active = false;
};

// One connection's share of a segmented download: claims ranges from the table, fetches them
// through its source, and hands the bytes to the writer until nothing is left for it, it is not
// wanted any more, the transfer stops, or a failure ends it. Blocks the calling thread; lowers
// the transfer's live count exactly once, when it leaves.
WorkerOutcome segment_worker(WorkerInputs inputs);

}  // namespace nuvex::engine::segmented
