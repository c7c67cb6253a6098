#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/relay_account.hpp"
#include "nuvex-engine/relay/relay_state.hpp"
#include "nuvex-engine/relay/wire/channel_sink.hpp"

namespace nuvex::engine::relay {
class Relay;
}

// The computer's sealed coordination message to the active phone.
namespace nuvex::engine::relay::wire {

// The download id with a copy of its relay source description; none when the source map has none.
std::optional<std::pair<std::string, json::Value>> manifest_entry(const RelayState& state, const std::string& download_id);

// The plaintext object: "kind" "coord", "seq", "ts" (Unix milliseconds), "enabled", "paused", "pc"
// (the network facts, null when unknown), "manifest" (the descriptions of the downloads with
// leases or committed ranges), "assign" (each lease with its inclusive "end"), "ack" and "cancel"
// ([download, assignment] of the committed and released ranges) and "done" (finished downloads).
json::Value coordination_message(const RelayState& state, std::uint64_t seq, std::uint64_t unix_ms, bool enabled);

// On every loop tick: when there is a channel and the active phone is online, sends "sync" with
// the coordination message sealed under the phone's control key; otherwise nothing.
void build_sync_message(Relay& relay, RelayAccount& account, const ChannelSink& channel);
inline void build_sync_message(Relay& relay, RelayAccount& account) {
  build_sync_message(relay, account, relay_channel_sink(relay));
}

}  // namespace nuvex::engine::relay::wire
