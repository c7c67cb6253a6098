#pragma once

#include "nuvex-engine/core/job/transfers.hpp"
#include "nuvex-engine/core/source_kind_registry.hpp"
#include "nuvex-engine/ftp/ftp_session.hpp"

// The segmented FTP(S) transfer as the job start runs it: the retried probe, the saved-state
// check against what the server said, the part file, table and writer, then the supervisor with
// one `FtpSource` per worker (the first on the probe's connection) and the finish.
namespace nuvex::engine::transfer {

class FtpTransfer final : public core::SegmentedTransfer {
 public:
  // `network` is where the FTP connections resolve (tests give a resolver of their own).
  explicit FtpTransfer(ftp::FtpNetwork network = ftp::FtpNetwork{}) : network_(std::move(network)) {}
  core::SegmentedResult run(core::SegmentedRun run) override;

 private:
  ftp::FtpNetwork network_;
};

}  // namespace nuvex::engine::transfer
