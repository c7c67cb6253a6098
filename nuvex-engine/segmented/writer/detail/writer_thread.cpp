/*
 * Runs the receiving end of the writer's queue: it gathers a worker's adjacent blocks into a
 * pending run, writes the run at its offset, and confirms it in the table only after the write
 * succeeded. A run goes out when it is long enough, when its worker's next block does not continue
 * it, when the budget runs low, after an idle wait, and before a checkpoint, a close or the end of
 * the channel. The first error stays in the shared state; from then on blocks are dropped, and
 * checkpoints and close answer with that error.
 */
#include "nuvex-engine/segmented/writer/detail/writer_thread.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/segmented/writer/detail/vectored_write.hpp"
#include "nuvex-engine/storage/file_io.hpp"
#include "nuvex-engine/storage/part_file.hpp"

namespace nuvex::engine::segmented::detail {

namespace {

constexpr auto idle_flush_after = std::chrono::milliseconds(200);
constexpr std::string_view log_target = "nuvex_engine::segmented::writer";

template <typename T>
void reply(concurrency::OneshotSender<T>& sender, T value) {
  (void)sender.send(std::move(value));  // a requester that went away is no error
}

}  // namespace

// The clock is kept by reference and must outlive the thread.
WriterThread::WriterThread(std::shared_ptr<WriterShared> shared, storage::File file, std::shared_ptr<SegmentTable> table,
                           std::shared_ptr<concurrency::ByteSemaphore> semaphore, WriterSettings settings,
                           const concurrency::Clock& clock)
    : shared_(std::move(shared)), file_(std::move(file)), table_(std::move(table)), semaphore_(std::move(semaphore)),
      settings_(settings), clock_(clock) {}

// An exception leaving a thread's body would end the process, so it becomes the writer's stored
// error. That error is recorded before the queue closes, so a sender whose push is refused can
// already find the cause.
void WriterThread::run() noexcept {
  try {
    loop();
  } catch (const std::exception& e) {
    record_error(EngineError::internal(std::string("writer thread failed: ") + e.what()));
    log::error(log_target, "writer thread failed", {{"error", e.what()}});
  } catch (...) {
    record_error(EngineError::internal("writer thread failed"));
    log::error(log_target, "writer thread failed");
  }
  runs_.clear();
  shared_->queue.close_receiver();
  file_ = storage::File();  // the part file closes with the thread
}

void WriterThread::loop() {
  auto& queue = shared_->queue;
  auto& counters = shared_->counters;
  std::optional<concurrency::Clock::time_point> deadline;  // of the current wait with runs pending
  for (;;) {
    std::optional<WriterMessage> message;
    const auto got = queue.try_pop(message);
    if (got == WriterQueue::Pop::Empty) {
      // With nothing pending there is nothing a timeout could write, so the thread sleeps until
      // the bell rings.
      if (runs_.empty()) {
        deadline.reset();
        queue.wait();
        continue;
      }
      const auto now = clock_.now();
      // Set at the first empty look and kept across wake-ups: set at 1000 ms it falls at 1200 ms,
      // and a wake-up at 1100 ms waits only the remaining 100 ms.
      if (!deadline) deadline = now + idle_flush_after;
      if (now >= *deadline) {
        deadline.reset();
        write_all();
        continue;
      }
      // The wait runs in real time but the deadline is in clock_'s time, so the loop reads the
      // clock again after each wait.
      counters.idle_checks.fetch_add(1, std::memory_order_relaxed);
      queue.wait_for(*deadline - now);
      continue;
    }
    deadline.reset();
    // Closed comes only after the queue has been emptied, so the pending runs are the last data.
    // They are written but not flushed to the device.
    if (got == WriterQueue::Pop::Closed) {
      write_all();
      return;
    }
    counters.messages.fetch_add(1, std::memory_order_relaxed);
    if (!handle(*message)) return;
  }
}

bool WriterThread::handle(WriterMessage& message) {
  if (auto* w = std::get_if<WriteMessage>(&message)) {
    on_write(*w);
    return true;
  }
  if (auto* c = std::get_if<CheckpointMessage>(&message)) {
    on_checkpoint(*c);
    return true;
  }
  if (auto* c = std::get_if<CloseMessage>(&message)) {
    on_close(*c);
    return false;
  }
  auto& abort = std::get<AbortMessage>(message);
  runs_.clear();  // unwritten; their units go back
  reply(abort.reply, std::monostate{});
  return false;
}

void WriterThread::on_write(WriteMessage& m) {
  if (shared_->failed.load(std::memory_order_acquire)) return;  // dropped with its units
  auto it = std::find_if(runs_.begin(), runs_.end(), [&](const PendingRun& r) { return r.worker == m.worker; });
  // A block joins the run only if it starts where the run ends: a run at 0 with length 65536 takes
  // the block at 65536 and no other.
  if (it != runs_.end() && it->segment == m.segment && it->offset + it->length == m.offset) {
    it->length += m.block.size();
    it->blocks.push_back(std::move(m.block));
    it->permit.merge(std::move(m.permit));
    if (it->length >= settings_.coalescing) {
      // Moved out and erased before the write, because a failed write_run clears runs_ and would
      // leave the iterator dangling.
      PendingRun run = std::move(*it);
      runs_.erase(it);
      write_run(run);
    }
  } else {
    // The old run goes out first, which keeps the list at one run per worker.
    if (it != runs_.end()) {
      PendingRun run = std::move(*it);
      runs_.erase(it);
      write_run(run);
    }
    PendingRun run;
    run.length = m.block.size();
    run.blocks.push_back(std::move(m.block));
    run.segment = m.segment;
    run.offset = m.offset;
    run.permit = std::move(m.permit);
    run.worker = m.worker;
    runs_.push_back(std::move(run));
  }
  // A write above may have failed just before the new run was added, so the list is cleared once
  // more here.
  if (shared_->failed.load(std::memory_order_acquire)) {
    runs_.clear();  // a failed writer holds no units
  } else if (!shared_->queue.has_pending() && semaphore_->available() < settings_.budget / 4) {
    // Low on budget: give units back. Checked after the last block already queued, so a writer
    // that fell behind catches up with whole runs instead of writing every block alone.
    write_all();
  }
}

void WriterThread::on_checkpoint(CheckpointMessage& m) {
  // Blocks queued before this message have been handled already, so writing the pending runs
  // covers all of them.
  write_all();
  if (shared_->failed.load(std::memory_order_acquire)) {
    reply(m.reply, CheckpointReply(std::unexpected(shared_->failure())));
    return;
  }
  // Without a flush the reply describes bytes handed to the system, which may not have reached the
  // device.
  if (m.flush) {
    if (auto e = flush()) {
      reply(m.reply, CheckpointReply(std::unexpected(*e)));
      return;
    }
  }
  reply(m.reply, CheckpointReply(table_->resume_segments()));
}

void WriterThread::on_close(CloseMessage& m) {
  write_all();
  if (shared_->failed.load(std::memory_order_acquire)) {
    reply(m.reply, CloseReply(std::unexpected(shared_->failure())));
    return;
  }
  if (auto e = flush()) {
    reply(m.reply, CloseReply(std::unexpected(*e)));
    return;
  }
  // Done last, after the data has been written and flushed without an error.
  if (m.clear_sparse) storage::clear_sparse(file_);
  reply(m.reply, CloseReply());
}

std::optional<EngineError> WriterThread::flush() {
  shared_->counters.flushes.fetch_add(1, std::memory_order_relaxed);
  auto r = storage::file_sync_data(file_);
  if (r) return std::nullopt;
  // A failed flush marks the whole writer as failed, so later blocks are dropped too.
  return record_error(EngineError::from_io(r.error(), 0));
}

void WriterThread::write_run(PendingRun& run) {
  if (!shared_->failed.load(std::memory_order_acquire) && run.length > 0) {
    auto written = write_blocks_at(file_.fd(), run.blocks, run.offset);
    if (written) {
      start_writeback(run);
      // Confirmed only after the full length was written; confirming earlier would let a resume
      // skip bytes that are not in the file.
      table_->confirm_written_range(run.segment, run.offset, run.length);
      shared_->counters.system_calls.fetch_add(*written, std::memory_order_relaxed);
      shared_->counters.runs_written.fetch_add(1, std::memory_order_release);
    } else {
      record_error(EngineError::from_io(written.error(), run.length));
      runs_.clear();  // nothing more is written; the units go back
    }
  }
  // Reached after a success, a failure and a skipped write alike, so the budget units go back in
  // each case.
  run.blocks.clear();
  run.permit.release();
}

void WriterThread::start_writeback(const PendingRun& run) {
  // The disk starts on the run now, so the flush on close (and at checkpoints) finds little
  // left; otherwise a fast download leaves the whole file dirty and waits for it at the end.
  if (writeback_unsupported_) return;
  if (auto started = storage::file_start_writeback(file_, run.offset, run.length); !started) {
    writeback_unsupported_ = true;
    log::debug(log_target, "early writeback not available", {{"error", started.error().message()}});
  }
}

void WriterThread::write_all() {
  // The list is moved to a local because a failed write_run clears runs_ in the middle of this
  // loop. The runs left over then skip their write and only return their units.
  std::vector<PendingRun> runs = std::move(runs_);
  runs_.clear();
  for (PendingRun& run : runs) write_run(run);
}

EngineError WriterThread::record_error(EngineError error) {
  (void)shared_->error.with([&](std::optional<EngineError>& slot) {
    // Keeps the first error as the cause; the caller still gets its own error back.
    if (!slot) slot = error;
  });
  // Set after the slot is filled, with release order, so a thread that sees the flag also finds
  // the error.
  shared_->failed.store(true, std::memory_order_release);
  return error;
}

}  // namespace nuvex::engine::segmented::detail
