#include "nuvex-engine/segmented/writer/detail/writer_queue.hpp"

#include <thread>

namespace nuvex::engine::segmented::detail {

WriterQueue::WriterQueue() {
  Node* stub = new Node;
  head_.store(stub, std::memory_order_relaxed);
  tail_ = stub;
}

WriterQueue::~WriterQueue() {
  drain();
  delete tail_;
}

std::optional<WriterMessage> WriterQueue::push(WriterMessage message) {
  // A sender announces itself before it looks at the receiver, and the receiver waits for the
  // announced sends before it drains: a message is either refused here or destroyed by the drain.
  pushing_.fetch_add(1, std::memory_order_seq_cst);
  if (receiver_gone_.load(std::memory_order_seq_cst)) {
    pushing_.fetch_sub(1, std::memory_order_seq_cst);
    return message;
  }
  Node* node = new Node;
  node->message.emplace(std::move(message));
  Node* prev = head_.exchange(node, std::memory_order_acq_rel);
  prev->next.store(node, std::memory_order_release);
  pushing_.fetch_sub(1, std::memory_order_seq_cst);
  bell_.ring();
  return std::nullopt;
}

void WriterQueue::add_sender() { senders_.fetch_add(1, std::memory_order_seq_cst); }

void WriterQueue::drop_sender() {
  if (senders_.fetch_sub(1, std::memory_order_seq_cst) == 1) bell_.ring();
}

WriterQueue::Pop WriterQueue::try_pop(std::optional<WriterMessage>& out) {
  for (;;) {
    Node* next = tail_->next.load(std::memory_order_acquire);
    if (next) {
      out = std::move(next->message);
      next->message.reset();
      delete tail_;
      tail_ = next;
      return Pop::Message;
    }
    if (senders_.load(std::memory_order_seq_cst) != 0) return Pop::Empty;
    // No sender is left; a send that was under way completes its link shortly.
    if (head_.load(std::memory_order_acquire) == tail_ && pushing_.load(std::memory_order_seq_cst) == 0) {
      return Pop::Closed;
    }
    std::this_thread::yield();
  }
}

void WriterQueue::wait_for(std::chrono::nanoseconds timeout) {
  const auto seen = bell_.seen();
  if (has_next() || senders_.load(std::memory_order_seq_cst) == 0) return;
  bell_.wait_for(seen, timeout);
}

void WriterQueue::wait() {
  const auto seen = bell_.seen();
  if (has_next() || senders_.load(std::memory_order_seq_cst) == 0) return;
  bell_.wait(seen);
}

void WriterQueue::close_receiver() {
  receiver_gone_.store(true, std::memory_order_seq_cst);
  while (pushing_.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
  drain();
}

void WriterQueue::drain() {
  for (;;) {
    Node* next = tail_->next.load(std::memory_order_acquire);
    if (!next) {
      if (head_.load(std::memory_order_acquire) == tail_) return;
      std::this_thread::yield();  // a link is being completed
      continue;
    }
    next->message.reset();  // permits go back here
    delete tail_;
    tail_ = next;
  }
}

}  // namespace nuvex::engine::segmented::detail
