#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "nuvex-engine/core/job/transfers.hpp"
#include "nuvex-engine/core/limits/config.hpp"
#include "nuvex-engine/core/limits/request_size.hpp"
#include "nuvex-engine/segmented/run_context.hpp"
#include "nuvex-engine/segmented/slab_pool.hpp"

// What every segmented transfer (HTTP, FTP) sets up the same way from its run.
namespace nuvex::engine::transfer {

// What a transfer knows of its own source when it starts its workers.
struct RunContextStart {
  std::shared_ptr<segmented::SegmentTable> table;
  std::shared_ptr<segmented::SegmentWriter> writer;
  std::string host_key;
  std::uint8_t wanted = 1;
  core::RequestSizes sizes;
  std::uint32_t max_retries = 0;
  bool may_help = false;  // ranged: workers may help a slow segment
};

// The run context: the job's limiter, the run's (the queue's) and the engine's global one in that
// order, the job with its stop and clock, the engine's host limits and the stall time-out, and
// what the transfer gave. The caller adds what only its source has.
std::unique_ptr<segmented::RunContext> start_run_context(const core::SegmentedRun& run, const core::EngineConfig& config,
                                                         RunContextStart start);

// Enough free slabs of `slab_size` for a full write budget and the two each worker may hold besides it.
std::shared_ptr<segmented::SlabPool> slabs_for_budget(const core::EngineConfig& config, std::size_t slab_size);

}  // namespace nuvex::engine::transfer
