#pragma once

#include <atomic>
#include <cstdint>

namespace nuvex::engine::relay {

// One relayed download's byte, chunk and time counters, shared between the engine's relay
// workers, the range fetchers and the relay state; changed only by atomic additions, never under
// the "relay state lock".
struct RelayCounters {
  std::atomic<std::uint64_t> relay_received{0};    // every byte taken from the phone, duplicates included
  std::atomic<std::uint64_t> relay_written{0};     // the part of relay blocks inside the worker's segment
  std::atomic<std::uint64_t> phone_bytes{0};       // bytes of the file that relay blocks filled first
  std::atomic<std::uint64_t> committed_chunks{0};
  std::atomic<std::uint64_t> rejected_chunks{0};
  std::atomic<std::uint64_t> verify_failures{0};
  std::atomic<std::uint64_t> usb_nanos{0};
  std::atomic<std::uint64_t> usb_bytes{0};
  std::atomic<std::uint64_t> verify_nanos{0};
  std::atomic<std::uint64_t> write_nanos{0};
};

// How many bytes of a download have been written so far. The relay asks while it holds the
// "relay state lock", so an implementation must not take that lock (an atomic read).
class RelayProgress {
 public:
  virtual ~RelayProgress() = default;
  virtual std::uint64_t written() const = 0;
};

// A progress provider over one atomic count.
class AtomicProgress final : public RelayProgress {
 public:
  std::uint64_t written() const override { return bytes_.load(); }
  void set(std::uint64_t bytes) { bytes_.store(bytes); }

 private:
  std::atomic<std::uint64_t> bytes_{0};
};

}  // namespace nuvex::engine::relay
