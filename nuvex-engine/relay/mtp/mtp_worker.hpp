#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/oneshot.hpp"
#include "nuvex-engine/relay/mtp/mtp_backend.hpp"
#include "nuvex-engine/relay/mtp/usb_records.hpp"

namespace nuvex::engine::relay::mtp {

inline constexpr std::string_view kWorkerStopped = "MTP worker stopped";

struct ScanRequest {
  concurrency::OneshotSender<std::vector<UsbPhone>> reply;
};
struct ListRequest {
  std::string device_id;
  concurrency::OneshotSender<std::expected<std::vector<UsbFile>, std::string>> reply;
};
struct ReadRequest {
  std::string device_id;
  std::string object_id;
  concurrency::Sender<ReadEntry> sink;  // bounded: kReadQueuePieces
};
using MtpRequest = std::variant<ScanRequest, ListRequest, ReadRequest>;

// The handle to the USB worker: the sending end of its unbounded queue. Any thread may use it;
// the worker serves one request at a time, in arrival order. A worker that is gone (it could not
// start, or its backend could not be made) answers as under each call.
class MtpWorker {
 public:
  explicit MtpWorker(concurrency::Sender<MtpRequest> queue) : queue_(std::move(queue)) {}

  // The phones open after a fresh look at the attached devices; empty when the worker is gone.
  std::vector<UsbPhone> scan(std::stop_token stop = {}) const;
  // The phone's outbox; "MTP worker stopped" when the worker is gone or dropped the reply.
  std::expected<std::vector<UsbFile>, std::string> list(const std::string& device_id, std::stop_token stop = {}) const;
  // As `scan` and `list`, but an answer that has not come by `deadline` on `clock` is dropped: no
  // phones for the scan, "MTP worker stopped" for the listing.
  std::vector<UsbPhone> scan_until(const concurrency::Clock& clock, concurrency::Clock::time_point deadline,
                                   std::stop_token stop = {}) const;
  std::expected<std::vector<UsbFile>, std::string> list_until(const std::string& device_id,
                                                              const concurrency::Clock& clock,
                                                              concurrency::Clock::time_point deadline,
                                                              std::stop_token stop = {}) const;
  // Starts reading the object: its pieces, then at most one failure, then the channel's end (at
  // once when the worker is gone). Dropping the receiver ends the read at its next piece.
  concurrency::Receiver<ReadEntry> read(const std::string& device_id, const std::string& object_id) const;
  // The whole object; "object too large" once it passes `max_bytes`, or the read's failure.
  std::expected<std::string, std::string> read_all(const std::string& device_id, const std::string& object_id,
                                                   std::uint64_t max_bytes, std::stop_token stop = {}) const;

 private:
  concurrency::Sender<MtpRequest> queue_;
};

struct MtpWorkerOptions {
  BackendFactory backend{};
  std::shared_ptr<const concurrency::Clock> clock{};  // none: the system's monotonic clock
  std::string package_id{};                         // empty: the build's phone package id
};

// Starts the worker thread "vandu-mtp" (detached; it ends when every handle is gone) and gives
// its handle. The backend is made on that thread, and every call into it stays there.
MtpWorker start_mtp_worker(MtpWorkerOptions options);
// The worker over libmtp on the system clock.
MtpWorker start_mtp_worker();

}  // namespace nuvex::engine::relay::mtp
