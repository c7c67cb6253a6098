#include "nuvex-engine/transfer/run_context_start.hpp"

#include <utility>

#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/transfer/handle_transfer_job.hpp"

namespace nuvex::engine::transfer {

std::unique_ptr<segmented::RunContext> start_run_context(const core::SegmentedRun& run, const core::EngineConfig& config,
                                                         RunContextStart start) {
  auto transfer = std::make_unique<segmented::RunContext>();
  transfer->limiters.push_back(run.job->limiter());
  for (const auto& l : run.limiters) transfer->limiters.push_back(l);
  transfer->limiters.push_back(run.engine->global_limiter());
  transfer->host_key = std::move(start.host_key);
  transfer->stall_timeout = config.read_timeout;
  transfer->job = std::make_shared<HandleTransferJob>(run.job);
  transfer->table = std::move(start.table);
  transfer->writer = std::move(start.writer);
  transfer->stop = run.job->stop_source().child();
  transfer->host_limits = run.engine->host_limits();
  transfer->wanted = start.wanted;
  transfer->initial_request_size = start.sizes.initial;
  transfer->max_request_size = start.sizes.largest;
  transfer->max_retries = start.max_retries;
  transfer->may_help = start.may_help;
  transfer->clock = &run.job->clock();
  return transfer;
}

std::shared_ptr<segmented::SlabPool> slabs_for_budget(const core::EngineConfig& config, std::size_t slab_size) {
  return segmented::SlabPool::create(slab_size,
                                     config.write_buffer_budget / slab_size + 2 * std::size_t{config.max_connections});
}

}  // namespace nuvex::engine::transfer
