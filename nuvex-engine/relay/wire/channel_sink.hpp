#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "nuvex-base/json/value.hpp"

namespace nuvex::engine::relay {
class Relay;
}

namespace nuvex::engine::relay::wire {

// Queues one broadcast on the channel; false once the channel has ended (the message is dropped).
using Broadcaster = std::function<bool(std::string_view event, json::Value payload)>;
// The channel to send on, taken when a message is due: none while there is no live channel.
using ChannelSink = std::function<std::optional<Broadcaster>()>;

// The relay's own channel handle (`Relay::channel`, under the "chan lock").
ChannelSink relay_channel_sink(const Relay& relay);

}  // namespace nuvex::engine::relay::wire
