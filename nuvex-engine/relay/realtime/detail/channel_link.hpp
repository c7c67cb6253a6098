#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "nuvex-base/concurrency/channel.hpp"

namespace nuvex::engine::relay::realtime::detail {

// What every copy of a channel handle shares: the outgoing queue's sending end, the ref counter
// and a way to wake the writer. Dropping the last copy closes the queue and wakes the writer,
// which then ends.
struct ChannelLink {
  ChannelLink(concurrency::Sender<std::string> out, std::shared_ptr<std::atomic<std::uint64_t>> counter,
              std::function<void()> wake)
      : outgoing(std::move(out)), refs(std::move(counter)), wake_writer(std::move(wake)) {}
  ChannelLink(const ChannelLink&) = delete;
  ChannelLink& operator=(const ChannelLink&) = delete;
  ~ChannelLink() {
    outgoing.reset();
    wake_writer();
  }

  std::optional<concurrency::Sender<std::string>> outgoing;
  std::shared_ptr<std::atomic<std::uint64_t>> refs;
  std::function<void()> wake_writer;
};

}  // namespace nuvex::engine::relay::realtime::detail
