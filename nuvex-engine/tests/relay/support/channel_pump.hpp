#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

#include "nuvex-engine/relay/realtime/realtime_channel.hpp"
#include "nuvex-engine/relay/relay.hpp"

namespace nuvex::engine::relay::test {

// Plays the service loop's channel side in the tests: presence into the relay state, every
// broadcast through `handle_pairing_reply`, on a thread of its own. Tests wait (bounded) for a
// condition re-checked after each event.
class ChannelPump {
 public:
  ChannelPump(Relay& relay, RelayAccount& account, realtime::EventReceiver events);
  ~ChannelPump();

  // Waits until `done` holds, checked now and after each event; false when the bound passed.
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20));
  // The "sync" broadcasts handled so far.
  std::size_t syncs() const;

 private:
  void apply(realtime::RealtimeEvent event);

  Relay& relay_;
  RelayAccount& account_;
  realtime::EventReceiver events_;
  mutable std::mutex mutex_;  // "channel pump lock"
  std::condition_variable changed_;
  std::size_t syncs_ = 0;
  std::size_t generation_ = 0;  // events applied
  std::jthread thread_;
};

}  // namespace nuvex::engine::relay::test
