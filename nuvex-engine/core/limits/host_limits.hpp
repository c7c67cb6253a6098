#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/notify.hpp"

namespace nuvex::engine::core {

class HostLimits;

// One worker's claim on a connection to a host. Dropping it gives the connection back.
class HostSlot {
 public:
  HostSlot(HostSlot&& other) noexcept;
  HostSlot& operator=(HostSlot&& other) noexcept;
  HostSlot(const HostSlot&) = delete;
  HostSlot& operator=(const HostSlot&) = delete;
  ~HostSlot();

  const std::string& host() const { return host_; }
  bool active() const { return active_; }

  // Counts or uncounts this slot among the host's active connections. Wakes nobody.
  void set_active(bool active);

 private:
  friend class HostLimits;
  HostSlot(std::string host, std::shared_ptr<HostLimits> limits) : host_(std::move(host)), limits_(std::move(limits)) {}
  void release();

  std::string host_;
  std::shared_ptr<HostLimits> limits_;
  bool active_ = false;
};

// The connections all downloads of the engine hold per host, bounded by the configured per-host
// cap and by a limit learned from a server that refused more connections, which counts for the
// configured memory and then expires by age. Admission counts slots, whether active or not.
// Waiters are woken all at once on every release, report and configuration change.
class HostLimits : public std::enable_shared_from_this<HostLimits> {
 public:
  static constexpr std::uint64_t kNoLimit = UINT64_MAX;

  // A cap of none or 0 means no cap.
  static std::shared_ptr<HostLimits> create(std::optional<std::uint16_t> per_host_cap,
                                            std::chrono::nanoseconds learned_memory,
                                            const concurrency::Clock& clock = concurrency::steady_clock());

  // Waits until the host has a free slot and takes it; none when `stop` came first (nothing taken).
  std::optional<HostSlot> acquire(std::string_view host, std::stop_token stop);

  // The host's effective limit, none for no limit.
  std::optional<std::uint64_t> limit_for(std::string_view host) const;

  // Remembers a server's connection limit for the host (0 counts as 1) and wakes waiters.
  void record_server_limit(std::string_view host, std::uint64_t connections);

  // Replaces the cap and the learned-limit memory and wakes waiters.
  void update(std::optional<std::uint16_t> per_host_cap, std::chrono::nanoseconds learned_memory);

  struct Counts {
    std::uint64_t slots = 0;
    std::uint64_t active = 0;
    bool operator==(const Counts&) const = default;
  };
  // The host's slot counts (zero for a host never seen).
  Counts counts(std::string_view host) const;

  // Acquires waiting for a slot now, over all hosts.
  std::size_t waiting() const { return waiting_.load(); }

 private:
  friend class HostSlot;

  struct Learned {
    std::uint64_t limit;
    concurrency::Clock::time_point at;
  };
  struct Entry {
    Counts counts;
    std::optional<Learned> learned;
  };

  HostLimits(std::optional<std::uint16_t> cap, std::chrono::nanoseconds memory, const concurrency::Clock& clock);

  std::uint64_t effective_limit(const Entry* entry) const;
  void set_active(const std::string& host, bool active);
  void release(const std::string& host, bool active);

  std::atomic<std::uint64_t> cap_;
  std::atomic<std::uint64_t> memory_ms_;
  const concurrency::Clock* clock_;
  mutable std::mutex mutex_;  // "host limits lock"
  std::map<std::string, Entry, std::less<>> hosts_;
  concurrency::Notify wake_;
  std::atomic<std::size_t> waiting_{0};
};

}  // namespace nuvex::engine::core
