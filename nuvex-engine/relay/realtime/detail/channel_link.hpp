#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <stop_token>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/spawn.hpp"

namespace nuvex::engine::relay::realtime::detail {

// What every copy of a channel handle shares: the outgoing queue's sending end, the ref counter,
// a way to wake the writer and the heartbeat ticks. Dropping the last copy closes the queue,
// ends the ticks (so nothing uses the options' clock any more) and wakes the writer, which then
// ends.
struct ChannelLink {
  ChannelLink(concurrency::Sender<std::string> out, std::shared_ptr<std::atomic<std::uint64_t>> counter,
              std::function<void()> wake, std::stop_source ticks_stop, concurrency::TaskResult<void> ticks_task)
      : outgoing(std::move(out)),
        refs(std::move(counter)),
        wake_writer(std::move(wake)),
        ticker_stop(std::move(ticks_stop)),
        ticker(std::move(ticks_task)) {}
  ChannelLink(const ChannelLink&) = delete;
  ChannelLink& operator=(const ChannelLink&) = delete;
  ~ChannelLink() {
    outgoing.reset();
    ticker_stop.request_stop();
    (void)ticker.wait();
    wake_writer();
  }

  std::optional<concurrency::Sender<std::string>> outgoing;
  std::shared_ptr<std::atomic<std::uint64_t>> refs;
  std::function<void()> wake_writer;
  std::stop_source ticker_stop;
  concurrency::TaskResult<void> ticker;
};

}  // namespace nuvex::engine::relay::realtime::detail
