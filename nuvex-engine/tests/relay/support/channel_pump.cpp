#include "support/channel_pump.hpp"

#include "nuvex-engine/relay/wire/pairing.hpp"

namespace nuvex::engine::relay::test {

ChannelPump::ChannelPump(Relay& relay, RelayAccount& account, realtime::EventReceiver events)
    : relay_(relay), account_(account), events_(std::move(events)) {
  thread_ = std::jthread([this](std::stop_token stop) {
    while (!stop.stop_requested()) {
      auto event = events_.recv(stop);
      if (!event) break;
      apply(std::move(*event));
      {
        std::lock_guard lock(mutex_);
        ++generation_;
      }
      changed_.notify_all();
    }
  });
}

ChannelPump::~ChannelPump() {
  thread_.request_stop();
  thread_.join();
}

void ChannelPump::apply(realtime::RealtimeEvent event) {
  using namespace realtime::events;
  if (auto* broadcast = std::get_if<Broadcast>(&event)) {
    wire::handle_pairing_reply(relay_, account_, broadcast->event, broadcast->payload);
    if (broadcast->event == wire::kSync) {
      std::lock_guard lock(mutex_);
      ++syncs_;
    }
    return;
  }
  auto state = relay_.lock_state();
  if (auto* present = std::get_if<PresenceState>(&event)) {
    for (const auto& entry : present->entries) state->presence[entry.key] = entry.meta;
  } else if (auto* joined = std::get_if<PresenceJoin>(&event)) {
    for (const auto& entry : joined->entries) state->presence[entry.key] = entry.meta;
  } else if (auto* left = std::get_if<PresenceLeave>(&event)) {
    for (const auto& key : left->keys) state->presence.erase(key);
  }
}

bool ChannelPump::wait_until(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::unique_lock lock(mutex_);
  for (;;) {
    const std::size_t seen = generation_;
    lock.unlock();
    const bool ok = done();  // without the pump's lock: it may take the relay state lock
    lock.lock();
    if (ok) return true;
    if (!changed_.wait_until(lock, deadline, [&] { return generation_ != seen; })) return false;
  }
}

std::size_t ChannelPump::syncs() const {
  std::lock_guard lock(mutex_);
  return syncs_;
}

}  // namespace nuvex::engine::relay::test
