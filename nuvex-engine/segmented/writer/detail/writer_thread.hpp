#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "nuvex-base/concurrency/byte_semaphore.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/segmented/writer/detail/writer_shared.hpp"
#include "nuvex-engine/segmented/segment_table.hpp"
#include "nuvex-engine/segmented/writer/writer_message.hpp"
#include "nuvex-engine/storage/file.hpp"

namespace nuvex::engine::segmented::detail {

struct WriterSettings {
  std::uint64_t budget = 0;      // the budget in bytes when the writer started
  std::uint64_t coalescing = 0;  // a run this long is written at once
};

// The state the writer thread owns: its pending runs and the part file.
class WriterThread {
 public:
  WriterThread(std::shared_ptr<WriterShared> shared, storage::File file, std::shared_ptr<SegmentTable> table,
               std::shared_ptr<concurrency::ByteSemaphore> semaphore, WriterSettings settings,
               const concurrency::Clock& clock);

  // The thread's body: handles messages until Close, Abort or the last sender is gone.
  void run() noexcept;

 private:
  // One worker's latest contiguous stretch of blocks, written as one positional write.
  struct PendingRun {
    std::vector<Block> blocks;
    std::uint64_t length = 0;
    SegmentIndex segment = 0;
    ByteOffset offset = 0;
    BudgetPermit permit;
    WorkerId worker = 0;
  };

  bool handle(WriterMessage& message);  // false: the thread ends
  void on_write(WriteMessage& message);
  void on_checkpoint(CheckpointMessage& message);
  void on_close(CloseMessage& message);
  void write_run(PendingRun& run);
  // Asks the disk to start on a written run (a hint; given up after the first refusal).
  void start_writeback(const PendingRun& run);
  void write_all();
  std::optional<EngineError> flush();
  EngineError record_error(EngineError error);
  void loop();

  std::shared_ptr<WriterShared> shared_;
  storage::File file_;
  std::shared_ptr<SegmentTable> table_;
  std::shared_ptr<concurrency::ByteSemaphore> semaphore_;
  WriterSettings settings_;
  const concurrency::Clock& clock_;
  std::vector<PendingRun> runs_;  // at most one per worker
  bool writeback_unsupported_ = false;
};

}  // namespace nuvex::engine::segmented::detail
