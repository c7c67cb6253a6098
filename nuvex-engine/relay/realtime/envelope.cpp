#include "nuvex-engine/relay/realtime/envelope.hpp"

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"

namespace nuvex::engine::relay::realtime {
namespace {

const json::Value kNull;

const json::Value& member_or_null(const json::Value& object, std::string_view key) {
  const json::Value* value = object.find(key);
  return value == nullptr ? kNull : *value;
}

bool is_text(const json::Value& value, std::string_view text) {
  return value.as_string() != nullptr && *value.as_string() == text;
}

FrameOutcome closed(std::string text) { return FrameOutcome{{events::Closed{std::move(text)}}, true}; }

FrameOutcome join_reply(const json::Value& message, const json::Value& payload) {
  if (!is_text(member_or_null(message, "ref"), kJoinRef)) return {};
  if (is_text(member_or_null(payload, "status"), "ok")) return FrameOutcome{{events::Joined{}}, false};
  return closed("Realtime join refused: " + json::to_text(member_or_null(payload, "response")));
}

FrameOutcome presence_diff(const json::Value& payload) {
  FrameOutcome out;
  if (const json::Object* leaves = member_or_null(payload, "leaves").as_object(); leaves != nullptr && !leaves->empty()) {
    events::PresenceLeave leave;
    for (const auto& [key, unused] : *leaves) leave.keys.push_back(key);
    out.events.emplace_back(std::move(leave));
  }
  out.events.emplace_back(events::PresenceJoin{presence_metas_from_value(member_or_null(payload, "joins"))});
  return out;
}

}  // namespace

std::string encode_envelope(std::string_view topic, std::string_view event, json::Value payload, std::uint64_t ref) {
  return json::to_text(json::Object{{"topic", topic},
                                    {"event", event},
                                    {"payload", std::move(payload)},
                                    {"ref", std::to_string(ref)},
                                    {"join_ref", kJoinRef}});
}

std::string encode_heartbeat(std::uint64_t ref) {
  return json::to_text(json::Object{
      {"topic", kHeartbeatTopic}, {"event", "heartbeat"}, {"payload", json::Object{}}, {"ref", std::to_string(ref)}});
}

std::string encode_join(std::string_view topic, std::string_view access_token, std::string_view presence_key) {
  json::Object config{{"broadcast", json::Object{{"ack", false}, {"self", false}}},
                      {"presence", json::Object{{"key", presence_key}}},
                      {"private", true}};
  return json::to_text(json::Object{{"topic", topic},
                                    {"event", "phx_join"},
                                    {"payload", json::Object{{"access_token", access_token}, {"config", std::move(config)}}},
                                    {"ref", kJoinRef},
                                    {"join_ref", kJoinRef}});
}

FrameOutcome read_frame(std::string_view topic, std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed || !parsed->is_object() || !is_text(member_or_null(*parsed, "topic"), topic)) return {};
  const std::string* event = member_or_null(*parsed, "event").as_string();
  if (event == nullptr) return {};
  const json::Value& payload = member_or_null(*parsed, "payload");
  if (*event == "phx_reply") return join_reply(*parsed, payload);
  if (*event == "phx_error") return closed("Realtime channel error");
  if (*event == "phx_close") return closed("Realtime channel closed");
  if (*event == "system") {
    if (!is_text(member_or_null(payload, "status"), "error")) return {};
    return closed("Realtime: " + json::to_text(member_or_null(payload, "message")));
  }
  if (*event == "broadcast") {
    const std::string* name = member_or_null(payload, "event").as_string();
    return FrameOutcome{{events::Broadcast{name != nullptr ? *name : std::string(), member_or_null(payload, "payload")}}, false};
  }
  if (*event == "presence_state") return FrameOutcome{{events::PresenceState{presence_metas_from_value(payload)}}, false};
  if (*event == "presence_diff") return presence_diff(payload);
  return {};
}

}  // namespace nuvex::engine::relay::realtime
