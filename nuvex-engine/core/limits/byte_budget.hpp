#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <stop_token>

#include "nuvex-base/concurrency/byte_semaphore.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::core {

// The engine's write budget: one unit per byte of downloaded data that waits in memory for a
// writer thread, shared by every download. It remembers the size it will have once every taken
// unit is back (the recorded budget), so that a shrink that could only remove free units can
// finish on a later resize.
class ByteBudget {
 public:
  explicit ByteBudget(std::uint64_t bytes);

  // What one resize did.
  struct Resize {
    std::uint64_t removed = 0;
    std::uint64_t added = 0;
    std::uint64_t recorded = 0;  // the recorded budget afterwards
    bool operator==(const Resize&) const = default;
  };

  // Moves the budget from the recorded size towards `bytes`. Shrinking removes only units that are
  // free now and never waits; growing adds units and wakes waiting writers.
  Resize resize(std::uint64_t bytes);

  std::uint64_t recorded() const { return recorded_.load(); }
  std::uint64_t available() const { return semaphore_->available(); }

  // Takes `bytes` units in arrival order, waiting until they are free. A stop gives `stopped`;
  // a closed budget `closed` (see `closed_error`).
  std::expected<concurrency::BytePermit, concurrency::WaitError> acquire(std::uint64_t bytes,
                                                                         std::stop_token stop) const;

  // Ends every wait on the budget.
  void close() const { semaphore_->close(); }

  const std::shared_ptr<concurrency::ByteSemaphore>& semaphore() const { return semaphore_; }

  // The error a reservation from a closed budget reports: Internal "budget closed".
  static records::EngineError closed_error();

 private:
  std::shared_ptr<concurrency::ByteSemaphore> semaphore_;
  std::mutex resize_mutex_;  // "budget resize lock": one resize at a time
  std::atomic<std::uint64_t> recorded_;
};

}  // namespace nuvex::engine::core
