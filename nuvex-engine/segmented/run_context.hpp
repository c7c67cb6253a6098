#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/notify.hpp"
#include "nuvex-engine/core/limits/config.hpp"
#include "nuvex-engine/core/limits/host_limits.hpp"
#include "nuvex-engine/core/limits/limiter.hpp"
#include "nuvex-engine/core/job/stop_reason.hpp"
#include "nuvex-engine/segmented/relay_hooks.hpp"
#include "nuvex-engine/segmented/segment_table.hpp"
#include "nuvex-engine/segmented/writer/segment_writer.hpp"
#include "nuvex-engine/segmented/transfer_job.hpp"

namespace nuvex::engine::segmented {

// What one transfer's supervisor shares with its workers. Built once by the preparation; the
// counters are changed by the workers and the supervisor as documented per field.
struct RunContext {
  // The download's own limiter, the job's limiters, then the engine's; rate 0 does not limit.
  std::vector<std::shared_ptr<core::Limiter>> limiters;
  // The key under which HostLimits counts this download's connections.
  std::string host_key;
  // Longest wait for the next block of an opened range.
  std::chrono::nanoseconds stall_timeout = std::chrono::seconds(30);
  std::shared_ptr<TransferJob> job;
  std::shared_ptr<SegmentTable> table;
  std::shared_ptr<SegmentWriter> writer;
  // A child of the job's stop source: stopped with the job, and by the supervisor when the table
  // is complete or a fatal error is kept.
  core::JobStopSource stop = core::make_job_stop_source();
  std::shared_ptr<core::HostLimits> host_limits;
  // Raised by the source when the download's address changes.
  std::shared_ptr<std::atomic<std::uint64_t>> address_generation = std::make_shared<std::atomic<std::uint64_t>>(0);
  // Workers holding an opened connection now.
  std::atomic<std::uint64_t> active{0};
  // Workers holding no opened connection whose request is out, not yet answered (a refusal is
  // judged once they have their answers).
  std::atomic<std::uint64_t> awaiting{0};
  // The most workers active at once since the supervisor last set it (at each refusal): the
  // refusal is judged by it, so workers that leave before the judgement still count.
  std::atomic<std::uint64_t> most_active{0};
  // Signalled when a worker becomes active, a worker's request is answered, a worker ends or a
  // control message arrives: wakes the supervisor.
  concurrency::Notify activity;
  // Workers spawned and not yet ended: raised at spawn, lowered once by each worker as it leaves.
  std::atomic<std::uint64_t> live{0};
  // Workers the supervisor wants alive; a worker finding live above max(wanted, 1) retires.
  std::atomic<std::uint64_t> wanted{0};
  std::uint64_t initial_request_size = core::kDefaultInitialRequestSize;
  std::uint64_t max_request_size = core::kDefaultMaxRequestSize;
  std::uint32_t max_retries = core::kDefaultMaxRetries;
  // Workers may help slow segments (the server accepts ranges).
  bool may_help = false;
  // Set once a server answered 429 or 503: requests are no longer bounded by the request size.
  std::atomic<bool> server_busy{false};
  // Present for an HTTP download the phone relay takes part in.
  std::shared_ptr<RelayContext> relay;
  // The clock of every wait and measurement of the transfer.
  const concurrency::Clock* clock = &concurrency::steady_clock();
};

}  // namespace nuvex::engine::segmented
