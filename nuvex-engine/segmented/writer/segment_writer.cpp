/*
 * Holds the callers' side of the writer: it starts the thread, hands out budget, and turns calls
 * into queue messages, some with a one-shot reply. The channel stays open while its sender count
 * is above zero; the writer holds one count itself until close, abort or destruction gives it up,
 * and each live WriterSender holds another. Failures reach callers late: a queued block reports
 * nothing, and a write error appears in a later call, a checkpoint or close.
 */
#include "nuvex-engine/segmented/writer/segment_writer.hpp"

#include <pthread.h>

#include <algorithm>

#include "nuvex-engine/segmented/writer/detail/writer_shared.hpp"
#include "nuvex-engine/segmented/writer/detail/writer_thread.hpp"

namespace nuvex::engine::segmented {

namespace {

EngineError writer_stopped() { return EngineError::internal("writer thread stopped"); }
EngineError writer_closed() { return EngineError::internal("writer already closed"); }

}  // namespace

// --- WriterSender ------------------------------------------------------------------------------

WriterSender::WriterSender(std::shared_ptr<detail::WriterShared> shared) : shared_(std::move(shared)) {
  // Each sender that holds the shared state stands for one count, which the destructor gives back.
  shared_->queue.add_sender();
}

WriterSender::WriterSender(const WriterSender& other) : shared_(other.shared_) {
  // A sender that was moved from has no shared state and therefore no count to copy.
  if (shared_) shared_->queue.add_sender();
}

WriterSender& WriterSender::operator=(const WriterSender& other) {
  // The temporary adds its count before the move drops the old one, so assigning between senders
  // of the same queue cannot bring the count to zero on the way.
  if (this != &other) *this = WriterSender(other);
  return *this;
}

// The count moves along with the pointer; the source is left empty and its destructor drops
// nothing.
WriterSender::WriterSender(WriterSender&& other) noexcept : shared_(std::move(other.shared_)) {}

WriterSender& WriterSender::operator=(WriterSender&& other) noexcept {
  if (this != &other) {
    if (shared_) shared_->queue.drop_sender();
    shared_ = std::move(other.shared_);
  }
  return *this;
}

WriterSender::~WriterSender() {
  if (shared_) shared_->queue.drop_sender();
}

// None means the message was queued; a returned message means it was not, and the caller owns it
// again.
std::optional<WriterMessage> WriterSender::send(WriterMessage message) const {
  if (!shared_) return message;
  return shared_->queue.push(std::move(message));
}

Result<std::vector<SegmentState>> WriterSender::checkpoint(bool flush) const {
  auto [tx, rx] = concurrency::make_oneshot<CheckpointReply>();
  // The message came back, so the receiver is gone; the stored error, if there is one, tells more
  // than the general one.
  if (send(CheckpointMessage{flush, std::move(tx)})) {
    return std::unexpected(shared_->error_if_failed().value_or(writer_stopped()));
  }
  auto got = rx.recv();
  // No reply arrives when the thread ends before it gets to this message.
  if (!got) return std::unexpected(shared_->error_if_failed().value_or(writer_stopped()));
  return std::move(*got);
}

// --- SegmentWriter -----------------------------------------------------------------------------

SegmentWriter::SegmentWriter(std::shared_ptr<detail::WriterShared> shared, std::uint64_t budget)
    : shared_(std::move(shared)), budget_(budget) {
  // Taken before the thread starts; otherwise the thread could find no sender, take the channel
  // for closed and end at once.
  shared_->queue.add_sender();  // the writer's own sender slot
}

std::expected<std::shared_ptr<SegmentWriter>, std::error_code> SegmentWriter::spawn(
    storage::File file, std::shared_ptr<SegmentTable> table, std::shared_ptr<concurrency::ByteSemaphore> budget,
    Options options) {
  auto shared = std::make_shared<detail::WriterShared>();
  // At least 1, so that limiting a reservation to the budget cannot make it zero units.
  std::shared_ptr<SegmentWriter> writer(new SegmentWriter(shared, std::max<std::uint64_t>(options.budget, 1)));
  // Copied here because the thread's body takes the pointer itself by move below.
  writer->semaphore_ = budget;
  const concurrency::Clock& clock = options.clock ? *options.clock : concurrency::steady_clock();
  auto body = std::make_shared<detail::WriterThread>(shared, std::move(file), std::move(table), std::move(budget),
                                                     detail::WriterSettings{writer->budget_, options.coalescing},
                                                     clock);
  // Reserved before the thread exists, since the thread reports its own end through this place.
  const auto place = concurrency::detail::reserve_task_thread();
  writer->exit_place_ = place;
  try {
    std::thread thread([body, place]() mutable {
      pthread_setname_np(pthread_self(), "nuvex-writer");
      body->run();
      body.reset();  // the file and the table go before the process may count this thread ended
      concurrency::detail::task_thread_ended(place);
    });
    (void)writer->thread_.with([&](std::thread& slot) { slot = std::move(thread); });
  } catch (const std::system_error& e) {
    concurrency::detail::forget_task_thread(place);
    return std::unexpected(e.code());
  }
  return writer;
}

SegmentWriter::~SegmentWriter() {
  // Sends no Close and does not wait: the thread still writes what was queued, without a flush,
  // once the other senders are gone too.
  empty_sender_slot();
  // A thread still running ends by itself once the last sender is gone; the process joins it.
  std::thread thread;
  (void)thread_.with([&](std::thread& slot) { thread = std::move(slot); });
  // Still joinable only if neither close nor abort has joined it.
  if (thread.joinable()) {
    concurrency::detail::keep_task_thread(exit_place_, std::move(thread));
  } else {
    concurrency::detail::forget_task_thread(exit_place_);
  }
}

Result<std::optional<BudgetPermit>> SegmentWriter::reserve(std::uint64_t length, std::stop_token stop) const {
  // A zero length still takes one unit, and a length above the budget is cut to it: with a budget
  // of 1 MiB, a 4 MiB request takes 1 MiB.
  const std::uint64_t units = std::min(std::max<std::uint64_t>(length, 1), budget_);
  auto permit = semaphore_->acquire_many(units, std::move(stop));
  if (permit) return std::optional<BudgetPermit>(std::move(*permit));
  // A stop is not an error: the caller gets an empty optional, while any other refusal is reported
  // as a closed budget.
  if (permit.error() == concurrency::WaitError::stopped) return std::optional<BudgetPermit>();
  return std::unexpected(EngineError::internal("budget closed"));
}

std::optional<BudgetPermit> SegmentWriter::try_reserve(std::uint64_t length) const {
  const std::uint64_t units = std::min(std::max<std::uint64_t>(length, 1), budget_);
  auto permit = semaphore_->try_acquire_many(units);
  if (!permit) return std::nullopt;
  return std::move(*permit);
}

std::uint64_t SegmentWriter::reservation_chunk() const {
  constexpr std::uint64_t most = 256 * 1024;
  // One 64th of the budget within limits: 8 MiB gives 128 KiB, 64 MiB would give 1 MiB and is cut
  // to 256 KiB, and a budget below 64 bytes gives 1.
  return std::clamp<std::uint64_t>(budget_ / 64, 1, most);
}

Result<void> SegmentWriter::write_block(WorkerId worker, SegmentIndex segment, ByteOffset offset, Block block,
                                        BudgetPermit permit) const {
  // Looked at before the open flag, so a failed writer reports its cause even after it was closed.
  // Success here means only that the block was queued.
  if (auto e = shared_->error_if_failed()) return std::unexpected(std::move(*e));
  if (!open_.load(std::memory_order_acquire)) return std::unexpected(writer_closed());
  if (auto back = shared_->queue.push(WriteMessage{worker, segment, offset, std::move(block), std::move(permit)})) {
    return std::unexpected(gone_error());
  }
  return {};
}

Result<std::vector<SegmentState>> SegmentWriter::checkpoint(bool flush) const {
  // This extra sender keeps the channel open until the reply is in, even if the writer's own slot
  // is emptied meanwhile.
  auto tx = sender();
  if (!tx) return std::unexpected(tx.error());
  return tx->checkpoint(flush);
}

Result<void> SegmentWriter::close(bool clear_sparse) {
  auto tx = sender();
  // The slot is empty already, as after an earlier close or abort: nothing is sent, and the result
  // is the stored error or success.
  if (!tx) {
    if (auto e = error()) return std::unexpected(*e);
    return {};
  }
  auto [reply_tx, reply_rx] = concurrency::make_oneshot<CloseReply>();
  // Queued behind the blocks pushed so far, so those are handled before the close.
  const bool sent = !tx->send(CloseMessage{clear_sparse, std::move(reply_tx)});
  empty_sender_slot();
  tx = std::unexpected(writer_closed());  // our clone goes too
  Result<void> result;
  if (!sent) {
    result = std::unexpected(gone_error());
  } else if (auto got = reply_rx.recv()) {
    result = std::move(*got);
  } else {
    result = std::unexpected(gone_error());
  }
  // The thread drops its body before it ends, so the part file is closed by the time the caller
  // gets the result.
  join_thread();
  return result;
}

void SegmentWriter::abort() {
  auto tx = sender();
  if (tx) {
    auto [reply_tx, reply_rx] = concurrency::make_oneshot<std::monostate>();
    // Blocks queued ahead of this message are still handled and may be written; the runs pending
    // when it is reached are dropped.
    const bool sent = !tx->send(AbortMessage{std::move(reply_tx)});
    empty_sender_slot();
    tx = std::unexpected(writer_closed());
    if (sent) (void)reply_rx.recv();
  }
  join_thread();
}

std::optional<EngineError> SegmentWriter::error() const { return shared_->error_if_failed(); }

Result<WriterSender> SegmentWriter::sender() const {
  // The outer result reports a lock that could not be used, the inner value whether the slot is
  // still filled.
  auto open = sender_slot_.with([](const bool& present) { return present; });
  if (!open) return std::unexpected(open.error());
  if (!*open) return std::unexpected(writer_closed());
  return WriterSender(shared_);
}

WriterStats SegmentWriter::stats() const {
  const auto& c = shared_->counters;
  // The counters are read one after the other, so while the thread runs they may not belong to the
  // same moment.
  return WriterStats{c.messages.load(), c.runs_written.load(), c.system_calls.load(), c.flushes.load(),
                     c.idle_checks.load()};
}

void SegmentWriter::empty_sender_slot() {
  (void)sender_slot_.with([&](bool& present) {
    // Checked and cleared under one lock, so the count is dropped once however often this is
    // called; a second drop would take away another sender's count.
    if (!present) return;
    present = false;
    // The same state as an atomic, which write_block can test for each block without the lock.
    open_.store(false, std::memory_order_release);
    shared_->queue.drop_sender();
  });
}

void SegmentWriter::join_thread() {
  // The handle is taken out under the lock and joined outside it, so one caller joins and later
  // ones find nothing joinable.
  std::thread thread;
  (void)thread_.with([&](std::thread& slot) { thread = std::move(slot); });
  if (thread.joinable()) {
    thread.join();
    concurrency::detail::forget_task_thread(exit_place_);
  }
}

EngineError SegmentWriter::gone_error() const { return error().value_or(writer_stopped()); }

}  // namespace nuvex::engine::segmented
