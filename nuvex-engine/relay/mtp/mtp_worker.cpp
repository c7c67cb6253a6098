#include "nuvex-engine/relay/mtp/mtp_worker.hpp"

#include <pthread.h>

#include <exception>
#include <thread>
#include <type_traits>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/relay/detail/log_target.hpp"
#include "nuvex-engine/relay/mtp/libmtp_backend.hpp"
#include "nuvex-engine/relay/mtp/outbox_reader.hpp"
#include "nuvex-engine/relay/mtp/phone_package.hpp"

namespace nuvex::engine::relay::mtp {

namespace {

// The worker thread: makes the backend, then serves requests until every handle is gone.
void serve_requests(concurrency::Receiver<MtpRequest> queue, MtpWorkerOptions options) {
  ::pthread_setname_np(::pthread_self(), "vandu-mtp");
  auto backend = options.backend();
  if (!backend) {
    log::warn(detail::kRelayLogTarget, "USB worker stopped: no device access", {{"error", backend.error()}});
    return;  // the queue's end goes with it: every later request fails
  }
  OutboxReader reader(std::move(*backend), *options.clock, std::move(options.package_id));
  for (;;) {
    auto request = queue.recv();
    if (!request) break;
    std::visit(
        [&](auto& r) {
          using R = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<R, ScanRequest>) {
            (void)r.reply.send(reader.scan());
          } else if constexpr (std::is_same_v<R, ListRequest>) {
            (void)r.reply.send(reader.list(r.device_id));
          } else {
            reader.read(r.device_id, r.object_id, r.sink);
          }
        },
        *request);
  }
  reader.release_all();
}

using Listing = std::expected<std::vector<UsbFile>, std::string>;

// Queues the request `make` builds around the reply's sending end and waits for the answer as
// `wait` does; none when the worker is gone, dropped the reply or answered too late.
template <typename Reply, typename Make, typename Wait>
std::optional<Reply> ask(const concurrency::Sender<MtpRequest>& queue, Make make, Wait wait) {
  auto [reply, answer] = concurrency::make_oneshot<Reply>();
  if (!queue.send(make(std::move(reply)))) return std::nullopt;
  auto got = wait(answer);
  if (!got) return std::nullopt;
  return std::move(*got);
}

std::vector<UsbPhone> phones_or_none(std::optional<std::vector<UsbPhone>> phones) {
  return phones ? std::move(*phones) : std::vector<UsbPhone>{};
}

Listing listing_or_stopped(std::optional<Listing> files) {
  if (!files) return std::unexpected(std::string(kWorkerStopped));
  return std::move(*files);
}

}  // namespace

std::vector<UsbPhone> MtpWorker::scan(std::stop_token stop) const {
  return phones_or_none(ask<std::vector<UsbPhone>>(
      queue_, [](auto reply) { return MtpRequest(ScanRequest{std::move(reply)}); },
      [&](auto& answer) { return answer.recv(stop); }));
}

std::vector<UsbPhone> MtpWorker::scan_until(const concurrency::Clock& clock, concurrency::Clock::time_point deadline,
                                            std::stop_token stop) const {
  return phones_or_none(ask<std::vector<UsbPhone>>(
      queue_, [](auto reply) { return MtpRequest(ScanRequest{std::move(reply)}); },
      [&](auto& answer) { return answer.recv_until(clock, deadline, stop); }));
}

Listing MtpWorker::list(const std::string& device_id, std::stop_token stop) const {
  return listing_or_stopped(ask<Listing>(
      queue_, [&](auto reply) { return MtpRequest(ListRequest{device_id, std::move(reply)}); },
      [&](auto& answer) { return answer.recv(stop); }));
}

Listing MtpWorker::list_until(const std::string& device_id, const concurrency::Clock& clock,
                              concurrency::Clock::time_point deadline, std::stop_token stop) const {
  return listing_or_stopped(ask<Listing>(
      queue_, [&](auto reply) { return MtpRequest(ListRequest{device_id, std::move(reply)}); },
      [&](auto& answer) { return answer.recv_until(clock, deadline, stop); }));
}

concurrency::Receiver<ReadEntry> MtpWorker::read(const std::string& device_id, const std::string& object_id) const {
  auto [sink, pieces] = concurrency::make_bounded_channel<ReadEntry>(kReadQueuePieces);
  (void)queue_.send(ReadRequest{device_id, object_id, std::move(sink)});  // a failed send drops the sink
  return std::move(pieces);
}

std::expected<std::string, std::string> MtpWorker::read_all(const std::string& device_id, const std::string& object_id,
                                                            std::uint64_t max_bytes, std::stop_token stop) const {
  auto pieces = read(device_id, object_id);
  std::string whole;
  for (;;) {
    auto entry = pieces.recv(stop);
    if (!entry) {
      if (entry.error() == concurrency::WaitError::closed) return whole;
      return std::unexpected(std::string(kWorkerStopped));
    }
    if (!*entry) return std::unexpected(std::move(entry->error()));
    whole += **entry;
    if (whole.size() > max_bytes) return std::unexpected(std::string("object too large"));
  }
}

MtpWorker start_mtp_worker(MtpWorkerOptions options) {
  if (!options.clock) options.clock = std::shared_ptr<const concurrency::Clock>(&concurrency::steady_clock(), [](const auto*) {});
  if (options.package_id.empty()) options.package_id = std::string(phone_package_id());
  auto [queue, requests] = concurrency::make_channel<MtpRequest>();
  try {
    std::thread(serve_requests, std::move(requests), std::move(options)).detach();
  } catch (const std::exception& e) {
    // The requests' end went with the failed start: the handle acts as a stopped worker's.
    log::warn(detail::kRelayLogTarget, "USB worker could not start", {{"error", e.what()}});
  }
  return MtpWorker(std::move(queue));
}

MtpWorker start_mtp_worker() {
  MtpWorkerOptions options;
  options.backend = make_libmtp_backend;
  return start_mtp_worker(std::move(options));
}

}  // namespace nuvex::engine::relay::mtp
