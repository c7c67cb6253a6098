#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/ftp/ftp_probe.hpp"
#include "nuvex-engine/ftp/ftp_session.hpp"
#include "nuvex-engine/ftp/ftp_source.hpp"
#include "nuvex-engine/records/guarded.hpp"
#include "nuvex-engine/segmented/slab_pool.hpp"

namespace nuvex::engine::ftp {

// One run of an FTP download: the target every worker connects to and the slot that holds the
// probe's logged-in connection until the first worker takes it.
class FtpContext {
 public:
  // The opening: `probe_ftp`, retried while it fails with Network or Timeout that is not
  // Permanent, up to `retry_limit` retries. Each retry sends `job_event::Retrying` (the error's
  // text, the delay, the retry number) and waits `RetryBackoff::next_delay()` on the job's
  // clock; the probes and the waits race the job's stop, which ends the opening as `Stopped`.
  static ProbeResult open(std::shared_ptr<const FtpTarget> target, const url::Url& address,
                          const core::JobHandle& job, std::uint32_t retry_limit,
                          const FtpNetwork& network = FtpNetwork{});

  FtpContext(std::shared_ptr<const FtpTarget> target, FtpSession first, std::shared_ptr<segmented::SlabPool> slabs,
             std::optional<std::uint64_t> file_size, FtpNetwork network = FtpNetwork{});

  // `FtpContext::source`: the next worker's source; the first one called gets the probe's
  // connection, taken out of the slot under the "ftp first lock" (held for nothing else). A
  // source dropped before its first range puts that connection back for the next one.
  std::expected<std::unique_ptr<FtpSource>, records::EngineError> source();

 private:
  std::shared_ptr<const FtpTarget> target_;
  std::shared_ptr<FirstSessionSlot> first_;
  std::shared_ptr<segmented::SlabPool> slabs_;
  std::optional<std::uint64_t> file_size_;
  FtpNetwork network_;
};

}  // namespace nuvex::engine::ftp
