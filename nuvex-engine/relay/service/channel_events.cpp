/*
 * Turns the events of one realtime channel into changes of the shared relay state, on a task of
 * its own. Each received event is dispatched by its type, the state is changed under a lock taken
 * for that branch alone, and the service loop is then woken to act on it. A closing event or the
 * end of the receiver leaves the loop, after which the channel is given back to the relay.
 */
#include "nuvex-engine/relay/service/channel_events.hpp"

#include <type_traits>
#include <variant>

#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/wire/pairing.hpp"

namespace nuvex::engine::relay::service {

json::Value presence_record(const std::string& app_version, const std::string& device_id, const std::string& name) {
  return json::Object{{"appVersion", app_version}, {"deviceId", device_id}, {"name", name}, {"platform", "windows"}};
}

namespace {

// Applies one event; false when the channel has ended.
bool apply(ChannelTask& task, Relay& relay, realtime::RealtimeEvent& event) {
  using namespace realtime::events;
  return std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Joined>) {
          {
            // The inner block releases the lock before presence is sent, so other threads need not
            // wait for the send. A successful join also clears the error left by an earlier
            // connect failure.
            auto state = relay.lock_state();
            state->channel_joined = true;
            state->channel_error.reset();
          }
          (void)task.channel.track_presence(
              presence_record(task.app_version, task.device_id, task.account->device_name()));
        } else if constexpr (std::is_same_v<E, Broadcast>) {
          wire::handle_pairing_reply(relay, *task.account, e.event, e.payload);
        } else if constexpr (std::is_same_v<E, PresenceState>) {
          auto state = relay.lock_state();
          // A full state replaces the map, so devices missing from it disappear. A join below
          // merges instead: a known key gets its new record and the others stay.
          state->presence.clear();
          for (auto& entry : e.entries) state->presence[entry.key] = std::move(entry.meta);
        } else if constexpr (std::is_same_v<E, PresenceJoin>) {
          auto state = relay.lock_state();
          for (auto& entry : e.entries) state->presence[entry.key] = std::move(entry.meta);
        } else if constexpr (std::is_same_v<E, PresenceLeave>) {
          auto state = relay.lock_state();
          for (const auto& key : e.keys) state->presence.erase(key);
        } else {
          // Takes the remaining event type, which must have a `text` member for this to compile.
          // Presence is cleared because no leave events will arrive on a channel that has ended.
          auto state = relay.lock_state();
          state->channel_joined = false;
          state->channel_error = e.text;
          state->presence.clear();
          return false;
        }
        return true;
      },
      event);
}

}  // namespace

void relay_channel_events(ChannelTask task, Relay& relay, std::stop_token ended) {
  for (;;) {
    auto event = task.events.recv(ended);
    if (!event) break;  // the end of the events, or the relay let the channel go
    const bool open = apply(task, relay, *event);
    if (!open) break;
    relay.notify_change();
  }
  // Only our own channel leaves the slot: a newer one stored meanwhile keeps its place.
  relay.release_channel(task.channel);
}

}  // namespace nuvex::engine::relay::service
