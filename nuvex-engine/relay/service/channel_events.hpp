#pragma once

#include <memory>
#include <stop_token>
#include <string>

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/realtime/realtime_channel.hpp"
#include "nuvex-engine/relay/relay_account.hpp"

namespace nuvex::engine::relay {
class Relay;
}

namespace nuvex::engine::relay::service {

// What this computer tracks on every channel it joins: the app version, its device id and name,
// and the platform the phone app expects of a computer.
json::Value presence_record(const std::string& app_version, const std::string& device_id, const std::string& name);

struct ChannelTask {
  realtime::RealtimeChannel channel;
  realtime::EventReceiver events;
  std::string device_id;
  std::string app_version;
  std::shared_ptr<RelayAccount> account;
};

// The channel's event task: presence into the relay state, broadcasts to the pairing layer, the
// joined flag and the channel error text, waking the service loop after each event. It ends with
// the channel (`Closed` or the end of its events), or when `ended` is asked to stop (the relay let
// the channel go); leaving, it empties the channel slot only while that still holds its own
// channel, and drops its copy of the handle.
void relay_channel_events(ChannelTask task, Relay& relay, std::stop_token ended);

}  // namespace nuvex::engine::relay::service
