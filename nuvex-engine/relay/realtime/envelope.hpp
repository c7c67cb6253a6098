#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/realtime/realtime_event.hpp"

// The channel's wire messages: one JSON object a text frame, written compactly with keys in byte
// order (event, join_ref, payload, ref, topic).
namespace nuvex::engine::relay::realtime {

inline constexpr std::string_view kJoinRef = "1";
inline constexpr std::string_view kHeartbeatTopic = "phoenix";

// A message of the channel's topic: "join_ref" "1" and the given ref.
std::string encode_envelope(std::string_view topic, std::string_view event, json::Value payload, std::uint64_t ref);

// The heartbeat with its ref and no "join_ref".
std::string encode_heartbeat(std::uint64_t ref);

// The join: ref "1", the access token and the topic's config (no acknowledgements, no own
// broadcasts, presence under `presence_key`, private).
std::string encode_join(std::string_view topic, std::string_view access_token, std::string_view presence_key);

// What one text frame from the server means for the reader.
struct FrameOutcome {
  std::vector<RealtimeEvent> events;
  // The reader ends after delivering the events (the last is then `Closed`).
  bool ends = false;
};

// Reads one text frame of the topic; frames that are no JSON object, of another topic, without
// a text event or with an event the channel does not know give nothing.
FrameOutcome read_frame(std::string_view topic, std::string_view text);

}  // namespace nuvex::engine::relay::realtime
