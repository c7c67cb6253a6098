#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/segmented/finish_transfer.hpp"
#include "nuvex-engine/core/job/job_command.hpp"
#include "nuvex-engine/segmented/run_context.hpp"
#include "nuvex-engine/segmented/worker/worker.hpp"

namespace nuvex::engine::segmented {

// Takes a new address over for a running download (the HTTP source has one; FTP none). Gives up
// promptly once `stop` is requested.
class AddressChanger {
 public:
  virtual ~AddressChanger() = default;
  virtual Result<void> change_address(const std::string& address, std::stop_token stop) = 0;
};

// Makes the source of one new worker.
using SourceFactory = std::function<std::unique_ptr<RangeSource>(WorkerId)>;

struct SupervisorInputs {
  // The connection count asked for (0 counts as 1).
  std::uint8_t requested = 1;
  // Connections opened before the first of them is connected.
  std::uint8_t initial_batch = 4;
  std::uint8_t max_connections = 32;
  // The job's control channel; none when nobody steers the download.
  std::optional<core::JobCommandReceiver> control;
  std::shared_ptr<AddressChanger> address_changer;
  SourceFactory make_source;
  // Sources of relay workers (with a relay context in the transfer).
  SourceFactory make_relay_source;

  // Worker 0 reading the range the preparation opened.
  struct FirstWorker {
    std::unique_ptr<RangeSource> source;
    std::optional<core::HostSlot> slot;
    FirstAssignment assignment;
  };
  std::optional<FirstWorker> first;

  // Told of every worker's outcome once the supervisor has reacted to it (diagnostics, tests).
  std::function<void(WorkerId, const WorkerOutcome&)> on_worker_end;
};

// How the workers' part of a transfer ended.
struct SupervisorVerdict {
  TransferEnd end;
  // Bytes fetched in this run.
  std::uint64_t fetched = 0;
};

// Keeps the transfer's workers running until the table is complete, the job stops, a fatal error
// is kept, or no worker can make progress; learns and probes the host's connection limit and
// applies control messages on the way. Blocks the calling thread; every thread it starts (workers,
// the control forwarder) is joined before it returns, so they hold `transfer` by reference.
SupervisorVerdict supervise(RunContext& transfer, SupervisorInputs inputs);

// What the finish step needs beyond the verdict.
struct FinishDetails {
  std::filesystem::path part_path;
  std::filesystem::path final_path;
  const records::DownloadRequest& request;
  concurrency::Clock::time_point started;
  FinishingHook finishing = {};
};

// The whole run after the preparation: supervise, tell the relay, and finish the transfer.
RunResult run_supervisor(RunContext& transfer, SupervisorInputs inputs, const FinishDetails& details);

}  // namespace nuvex::engine::segmented
