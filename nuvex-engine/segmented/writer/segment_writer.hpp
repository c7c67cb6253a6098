#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

#include "nuvex-base/concurrency/byte_semaphore.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/task_threads.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/segmented/block.hpp"
#include "nuvex-engine/records/guarded.hpp"
#include "nuvex-engine/segmented/segment_table.hpp"
#include "nuvex-engine/segmented/writer/writer_message.hpp"
#include "nuvex-engine/storage/file.hpp"

namespace nuvex::engine::segmented {

namespace detail {
struct WriterShared;
}

// A clone of a writer's sending end. While any clone (or the writer's own slot) lives, the
// writer thread keeps running.
class WriterSender {
 public:
  WriterSender(const WriterSender& other);
  WriterSender& operator=(const WriterSender& other);
  WriterSender(WriterSender&& other) noexcept;
  WriterSender& operator=(WriterSender&& other) noexcept;
  ~WriterSender();

  // Sends the message; hands it back when the writer thread is gone.
  std::optional<WriterMessage> send(WriterMessage message) const;

  // Sends a Checkpoint and waits for its reply: the table's confirmed ranges after everything
  // pending was written (and flushed, with `flush`). A writer gone without replying gives its
  // error, or Internal "writer thread stopped".
  Result<std::vector<SegmentState>> checkpoint(bool flush) const;

 private:
  friend class SegmentWriter;
  explicit WriterSender(std::shared_ptr<detail::WriterShared> shared);
  std::shared_ptr<detail::WriterShared> shared_;
};

// Counters of a writer thread (diagnostics, tests).
struct WriterStats {
  std::uint64_t messages = 0;
  std::uint64_t runs_written = 0;
  std::uint64_t system_calls = 0;
  std::uint64_t flushes = 0;
  std::uint64_t idle_checks = 0;
};

// The handle of a download's writer thread "nuvex-writer", the only writer of its part file.
// Workers reserve budget units for a block, record it in the table, and hand it over with
// `write_block` (no lock, no wait); the thread joins each worker's consecutive blocks into runs,
// writes each run at its offset with one positional write and confirms it in the table.
class SegmentWriter {
 public:
  struct Options {
    std::uint64_t budget = 0;      // the budget in bytes (upper bound of one reservation)
    std::uint64_t coalescing = 0;  // run length written at once
    const concurrency::Clock* clock = nullptr;  // the 200 ms idle time-out runs on it; none: real time
  };

  // Starts the thread. Fails with the system's error when the thread cannot be created.
  static std::expected<std::shared_ptr<SegmentWriter>, std::error_code> spawn(
      storage::File file, std::shared_ptr<SegmentTable> table,
      std::shared_ptr<concurrency::ByteSemaphore> budget, Options options);

  ~SegmentWriter();
  SegmentWriter(const SegmentWriter&) = delete;
  SegmentWriter& operator=(const SegmentWriter&) = delete;

  // Takes min(max(length, 1), budget) units, waiting until they are free. None when `stop` came
  // first; Internal "budget closed" for a closed budget.
  Result<std::optional<BudgetPermit>> reserve(std::uint64_t length, std::stop_token stop = {}) const;
  // The same without waiting: none unless the units are free now and nobody waits for units.
  std::optional<BudgetPermit> try_reserve(std::uint64_t length) const;
  // How much a worker may reserve ahead of its blocks: a 64th of the budget, at most 256 KiB.
  std::uint64_t reservation_chunk() const;

  // Hands a block to the thread without waiting. After a failure (or once closed) the block and
  // its units are dropped at once and the error is returned.
  Result<void> write_block(WorkerId worker, SegmentIndex segment, ByteOffset offset, Block block,
                           BudgetPermit permit) const;

  // Writes out what is pending (flushing with `flush`) and gives the confirmed ranges.
  Result<std::vector<SegmentState>> checkpoint(bool flush) const;

  // Writes out, flushes, clears the sparse attribute with `clear_sparse`, ends and joins the
  // thread. A second call gives the stored error, or success.
  Result<void> close(bool clear_sparse);

  // Drops what is pending unwritten (no confirmations), ends and joins the thread. Used when the
  // download is cancelled; its outcome is of no interest.
  void abort();

  // None while the writer is healthy; else its first error.
  std::optional<EngineError> error() const;

  // A clone of the sending end; Internal "writer already closed" once closed.
  Result<WriterSender> sender() const;

  WriterStats stats() const;

 private:
  SegmentWriter(std::shared_ptr<detail::WriterShared> shared, std::uint64_t budget);

  // Empties the sender slot (once); the channel closes when the last clone is gone.
  void empty_sender_slot();
  void join_thread();
  EngineError gone_error() const;

  std::shared_ptr<detail::WriterShared> shared_;
  std::shared_ptr<concurrency::ByteSemaphore> semaphore_;
  std::uint64_t budget_ = 0;
  // The sender slot: `open_` is the lock-free view read by every block.
  alignas(64) std::atomic<bool> open_{true};
  records::Guarded<bool> sender_slot_{"writer tx lock", true};
  records::Guarded<std::thread> thread_{"writer thread lock"};
  // The thread's place among the threads the process joins at its end (a writer dropped unclosed
  // hands its thread over there instead of letting it run past the process's statics).
  concurrency::detail::TaskThreadId exit_place_ = 0;
};

}  // namespace nuvex::engine::segmented
