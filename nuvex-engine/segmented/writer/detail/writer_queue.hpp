#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "nuvex-engine/segmented/detail/doorbell.hpp"
#include "nuvex-engine/segmented/writer/writer_message.hpp"

namespace nuvex::engine::segmented::detail {

// The writer's channel: unbounded, many senders, one receiver, and no lock on either side (an
// intrusive linked queue with a doorbell). Senders are counted: when the last one goes, the
// receiver learns that the channel is closed once it has taken everything queued. When the
// receiver is gone, sends fail and queued messages are destroyed, which gives their budget units
// back.
class WriterQueue {
 public:
  WriterQueue();
  ~WriterQueue();
  WriterQueue(const WriterQueue&) = delete;
  WriterQueue& operator=(const WriterQueue&) = delete;

  // Sender side. `push` hands the message back when the receiver is gone.
  std::optional<WriterMessage> push(WriterMessage message);
  void add_sender();
  void drop_sender();

  // Receiver side (one thread).
  enum class Pop { Message, Empty, Closed };
  // Takes the next message into `out`: Message, or Empty (none now), or Closed (none will come).
  Pop try_pop(std::optional<WriterMessage>& out);
  // Waits until something arrives, the channel closes, or `timeout` (real time) passes.
  void wait_for(std::chrono::nanoseconds timeout);
  void wait();
  // Whether a message is waiting to be taken.
  bool has_pending() const { return has_next(); }
  // The receiver leaves: later pushes fail and everything queued is destroyed.
  void close_receiver();

 private:
  struct Node {
    std::atomic<Node*> next{nullptr};
    std::optional<WriterMessage> message;
  };

  bool has_next() const { return tail_->next.load(std::memory_order_acquire) != nullptr; }
  void drain();

  // Written by senders.
  alignas(64) std::atomic<Node*> head_;
  alignas(64) std::atomic<std::uint64_t> pushing_{0};
  alignas(64) std::atomic<std::uint64_t> senders_{0};
  // Written by the receiver.
  alignas(64) Node* tail_;
  std::atomic<bool> receiver_gone_{false};
  Doorbell bell_;
};

}  // namespace nuvex::engine::segmented::detail
