#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

#include "nuvex-engine/ftp/ftp_session.hpp"
#include "nuvex-engine/ftp/ftp_target.hpp"
#include "nuvex-engine/records/guarded.hpp"
#include "nuvex-engine/segmented/range_source.hpp"
#include "nuvex-engine/segmented/slab_pool.hpp"

// The FTP source of the segmented transfer: each worker owns one `FtpSource` with its own
// control connection, used range after range.
namespace nuvex::engine::ftp {

// The slab size of FTP reads: each read of a data connection fills one fresh buffer of this size
// at most, which becomes the block itself.
inline constexpr std::size_t kFtpReadSize = 65'536;

// The slot holding a download's probe session until a worker takes it (the "ftp first lock").
using FirstSessionSlot = records::Guarded<std::optional<FtpSession>>;

// One worker's source. A range is REST (only above 0) and RETR on the worker's connection; its
// end is never sent, the worker stops reading when its range is complete. The connection carries
// the next range only when the previous range's data ran to end of file and the server confirmed
// it (226 or 250); otherwise the next range logs in anew.
class FtpSource final : public segmented::RangeSource {
 public:
  // `first` is the probe's logged-in connection for the first worker (none for the others).
  // `file_size` is the probed size, when known: a range whose data reached it takes in the
  // server's confirmation when the worker drops it, so its connection serves on.
  FtpSource(std::shared_ptr<const FtpTarget> target, std::optional<FtpSession> first,
            std::shared_ptr<segmented::SlabPool> slabs, std::optional<std::uint64_t> file_size,
            FtpNetwork network = FtpNetwork{});
  // A source that took the probe's session and is dropped before its first range (its worker
  // found nothing to do) puts the session back, so the next worker started takes it.
  ~FtpSource() override;
  FtpSource(const FtpSource&) = delete;
  FtpSource& operator=(const FtpSource&) = delete;

  // Where the unused probe session goes back to (set by `FtpContext::source` for the source it
  // gave that session).
  void return_unused_to(std::shared_ptr<FirstSessionSlot> slot) { first_slot_ = std::move(slot); }

  // `FtpSource::fetch_range`: a failure of the login, REST or RETR is `classify_ftp_error` of it;
  // a stop abandons the fetch and closes the connection.
  segmented::OpenResult open_range(std::uint64_t start, std::optional<std::uint64_t> end,
                                   std::stop_token stop) override;
  segmented::OpenResult fetch_range(std::uint64_t start, std::stop_token stop);
  // An FTP range is asked for once, open-ended.
  bool piecewise() const override { return false; }

  // Whether the connection may carry the next range (tests, diagnostics).
  bool reusable() const { return reusable_->load(); }

 private:
  std::shared_ptr<const FtpTarget> target_;
  std::shared_ptr<std::optional<FtpSession>> connection_;  // shared with the body of the latest range
  std::shared_ptr<std::atomic<bool>> reusable_;
  std::shared_ptr<segmented::SlabPool> slabs_;
  std::optional<std::uint64_t> file_size_;
  FtpNetwork network_;
  std::shared_ptr<FirstSessionSlot> first_slot_;
  bool fetched_ = false;  // a range was asked for
};

}  // namespace nuvex::engine::ftp
