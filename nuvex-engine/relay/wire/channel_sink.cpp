/*
 * Looks the channel up anew for each message, so a sink outlasts any single channel.
 */
#include "nuvex-engine/relay/wire/channel_sink.hpp"

#include "nuvex-engine/relay/relay.hpp"

namespace nuvex::engine::relay::wire {

ChannelSink relay_channel_sink(const Relay& relay) {
  // Captured by reference: the relay must outlive the sink.
  return [&relay]() -> std::optional<Broadcaster> {
    auto channel = relay.channel();
    if (!channel) return std::nullopt;
    return [channel = std::move(*channel)](std::string_view event, json::Value payload) {
      return channel.broadcast(event, std::move(payload));
    };
  };
}

}  // namespace nuvex::engine::relay::wire
