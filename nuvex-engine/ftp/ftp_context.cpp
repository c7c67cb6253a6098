/*
 * Retries the opening probe until it succeeds, fails for good or is stopped, and builds the
 * workers' sources. The probe's connection passes through a shared slot: the constructor fills it,
 * a `source` call empties it, and the source that took the connection is also given the slot to
 * return it to. A call that finds the slot empty builds its source without a connection.
 */
#include "nuvex-engine/ftp/ftp_context.hpp"

#include <utility>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-engine/core/job/job_events.hpp"
#include "nuvex-engine/core/job/retry_backoff.hpp"
#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::engine::ftp {

ProbeResult FtpContext::open(std::shared_ptr<const FtpTarget> target, const url::Url& address,
                             const core::JobHandle& job, std::uint32_t retry_limit, const FtpNetwork& network) {
  core::RetryBackoff backoff;
  std::uint32_t retries = 0;
  while (true) {
    const auto stop = job.stop_token();
    if (stop.stop_requested()) return segmented::Stopped{};
    auto probed = probe_ftp(target, address, stop, network);
    auto* failure = std::get_if<segmented::FetchFailure>(&probed);
    if (failure == nullptr) return probed;
    const bool retryable = failure->retry_class != records::RetryClass::Permanent &&
                           (failure->error.is(records::EngineErrorKind::Network) ||
                            failure->error.is(records::EngineErrorKind::Timeout));
    // Checked again because the stop may have come during the probe; it then outranks the failure.
    if (stop.stop_requested()) return segmented::Stopped{};
    // With `retry_limit` 2 the probe runs at most three times: the third failure finds `retries`
    // at 2 and is returned unchanged. A limit of 0 means a single attempt.
    if (!retryable || retries >= retry_limit) return probed;
    ++retries;
    const auto delay = backoff.next_delay();
    job.emit(core::job_event::Retrying{records::short_text(failure->error), delay, retries, retry_limit});
    if (!concurrency::sleep_for(job.clock(), std::chrono::duration_cast<concurrency::Clock::duration>(delay), stop)) {
      return segmented::Stopped{};
    }
  }
}

FtpContext::FtpContext(std::shared_ptr<const FtpTarget> target, FtpSession first,
                       std::shared_ptr<segmented::SlabPool> slabs, std::optional<std::uint64_t> file_size,
                       FtpNetwork network)
    : target_(std::move(target)),
      first_(std::make_shared<FirstSessionSlot>("ftp first lock", std::optional<FtpSession>(std::move(first)))),
      slabs_(std::move(slabs)),
      file_size_(file_size),
      network_(std::move(network)) {}

std::expected<std::unique_ptr<FtpSource>, records::EngineError> FtpContext::source() {
  auto first = first_->with([](std::optional<FtpSession>& slot) {
    std::optional<FtpSession> taken = std::move(slot);
    // A moved-from optional still counts as holding a value, so without the reset the next call
    // would take an emptied session.
    slot.reset();
    return taken;
  });
  if (!first) return std::unexpected(first.error());
  const bool probes_session = first->has_value();
  auto source = std::make_unique<FtpSource>(target_, std::move(*first), slabs_, file_size_, network_);
  if (probes_session) source->return_unused_to(first_);
  return source;
}

}  // namespace nuvex::engine::ftp
