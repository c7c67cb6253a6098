#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace nuvex::engine::segmented::detail {

// A wake-up signal for one sleeping consumer that costs its producers no lock: ringing is an
// atomic increment, plus a system call only while the consumer sleeps.
class Doorbell {
 public:
  // The ring count to pass to `wait_for` (read before the last check for work).
  std::uint32_t seen() const { return rings_.load(std::memory_order_seq_cst); }

  void ring();

  // Sleeps until a ring after `seen` or for at most `timeout` (real time).
  void wait_for(std::uint32_t seen, std::chrono::nanoseconds timeout);
  // Sleeps until a ring after `seen`.
  void wait(std::uint32_t seen);

 private:
  alignas(64) std::atomic<std::uint32_t> rings_{0};  // written by producers
  alignas(64) std::atomic<bool> sleeping_{false};    // written by the consumer
};

}  // namespace nuvex::engine::segmented::detail
