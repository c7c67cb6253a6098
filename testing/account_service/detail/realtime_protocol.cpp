/*
 * Answers Phoenix channel messages for one session and passes its broadcasts and presence on to
 * the other joined sessions of the same topic. handle_realtime_message dispatches by topic and
 * event, and a successful join fills in the membership fields that later events and fan-out rely
 * on. The session list and those fields are shared through ServiceData, so callers hold its lock.
 * Sending merely posts to the receiving session's io, which lets one session write to another
 * while that lock is held.
 */
#include "testing/account_service/detail/realtime_protocol.hpp"

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/platform/random_id.hpp"

namespace nuvex::testing::account_service::detail {
namespace {

constexpr std::string_view kTopicPrefix = "realtime:relay:";

// A missing key yields a reference to one shared null, so nested lookups such as config, presence,
// key need no checks in between. Other results point into `object` and live no longer than it
// does.
const json::Value& member(const json::Value& object, std::string_view key) {
  static const json::Value null;
  const json::Value* found = object.find(key);
  return found == nullptr ? null : *found;
}

std::string text_of(const json::Value& value) { return value.as_string() != nullptr ? *value.as_string() : std::string(); }

// `join_ref` stays null for pushed messages; reply() is the one caller that sets it, while `ref`
// echoes the client's own so that it can match the answer to its request.
std::string message(std::string_view topic, std::string_view event, json::Value payload, json::Value ref,
                    json::Value join_ref = nullptr) {
  return json::to_text(json::Object{
      {"topic", topic}, {"event", event}, {"payload", std::move(payload)}, {"ref", std::move(ref)}, {"join_ref", std::move(join_ref)}});
}

std::string reply(const RealtimeSession& self, const json::Value& ref, std::string_view status, json::Value response) {
  return message(self.topic, "phx_reply", json::Object{{"status", status}, {"response", std::move(response)}}, ref,
                 std::string(realtime_join_ref()));
}

// A member's presence as the metas list of its key.
json::Value presence_of(const RealtimeSession& session) {
  // A session that has not tracked counts as an empty object. `phx_ref` comes from the connection
  // number, "ref-3" for connection 3, and overwrites one the client sent; a meta that is not an
  // object goes out without it.
  json::Value meta = session.meta.value_or(json::Object{});
  if (json::Object* fields = meta.as_object()) fields->insert_or_assign("phx_ref", "ref-" + std::to_string(session.connection));
  return json::Object{{"metas", json::Array{std::move(meta)}}};
}

// Runs over the live session list, so `f` must not add or remove sessions.
template <typename F>
void for_others(ServiceData& data, const RealtimeSession& self, F&& f) {
  for (const auto& other : data.realtime) {
    if (other.get() != &self && other->joined && other->topic == self.topic) f(*other);
  }
}

void join(ServiceData& data, RealtimeSession& self, const std::string& topic, const json::Value& ref, const json::Value& payload) {
  // Set before the checks because the error reply is addressed to this topic. A refused session
  // keeps `joined` false, so it receives no fan-out and may try to join again.
  self.topic = topic;
  const std::string user = token_user(data, text_of(member(payload, "access_token")));
  const json::Value& config = member(payload, "config");
  std::string refusal;
  if (!topic.starts_with(kTopicPrefix)) {
    refusal = "Unknown topic";
  } else if (user.empty()) {
    refusal = "Invalid token";
  } else if (topic.substr(kTopicPrefix.size()) != user) {
    // For "realtime:relay:u1" the part after the prefix is "u1", which must equal the token's user
    // exactly.
    refusal = "Unauthorized: the topic belongs to another user";
  } else if (member(config, "private") != json::Value(true)) {
    refusal = "Unauthorized: the topic is private";
  }
  if (!refusal.empty()) {
    self.send_text(reply(self, ref, "error", json::Object{{"reason", refusal}}));
    return;
  }
  self.user_id = user;
  self.presence_key = text_of(member(member(config, "presence"), "key"));
  self.joined = true;
  // The "ok" reply is posted ahead of the presence state, so the client learns that it has joined
  // before it gets the members.
  self.send_text(reply(self, ref, "ok", json::Object{{"postgres_changes", json::Array{}}}));
  json::Object state;
  for_others(data, self, [&](const RealtimeSession& other) {
    // Members that have not tracked are left out. Sessions sharing a presence key take one entry,
    // the later one in the list winning.
    if (other.meta) state.insert_or_assign(other.presence_key, presence_of(other));
  });
  self.send_text(message(self.topic, "presence_state", std::move(state), nullptr));
}

void track(ServiceData& data, RealtimeSession& self, const json::Value& meta) {
  // The old presence is captured before `meta` is overwritten. A first track sends empty `leaves`;
  // a second one sends the old meta as leaving and the new one as joining, under the same key.
  json::Object leaves;
  if (self.meta) leaves.emplace(self.presence_key, presence_of(self));
  self.meta = meta;
  json::Object joins{{self.presence_key, presence_of(self)}};
  const std::string diff = message(self.topic, "presence_diff", json::Object{{"joins", joins}, {"leaves", leaves}}, nullptr);
  for_others(data, self, [&](RealtimeSession& other) { other.send_text(diff); });
}

}  // namespace

std::string_view realtime_join_ref() { return "1"; }

void handle_realtime_message(ServiceData& data, RealtimeSession& self, const json::Value& msg) {
  const std::string topic = text_of(member(msg, "topic"));
  const std::string event = text_of(member(msg, "event"));
  const json::Value& ref = member(msg, "ref");
  const json::Value& payload = member(msg, "payload");
  // Heartbeats use their own topic and are answered before the membership check, so they work
  // without a join.
  if (topic == "phoenix" && event == "heartbeat") {
    self.send_text(message("phoenix", "phx_reply", json::Object{{"status", "ok"}, {"response", json::Object{}}}, ref));
    return;
  }
  if (event == "phx_join") {
    if (!self.joined) join(data, self, topic, ref, payload);
    return;
  }
  // Apart from heartbeats and joins, messages count just for the joined topic; others are dropped
  // without a reply.
  if (!self.joined || topic != self.topic) return;
  if (event == "broadcast") {
    const std::string out = message(self.topic, "broadcast", payload, nullptr);
    for_others(data, self, [&](RealtimeSession& other) { other.send_text(out); });
  } else if (event == "presence" && text_of(member(payload, "event")) == "track") {
    track(data, self, member(payload, "payload"));
  } else if (event == "access_token") {
    // An unknown or expired token gives an empty user, which cannot match because a join requires
    // a non-empty one. The client gets a "system" error and stays joined.
    if (token_user(data, text_of(member(payload, "access_token"))) != self.user_id) {
      self.send_text(message(self.topic, "system",
                             json::Object{{"status", "error"}, {"message", "Received an invalid access token from client"},
                                          {"extension", "system"}, {"channel", self.topic}},
                             nullptr));
    }
  }
}

void realtime_member_left(ServiceData& data, RealtimeSession& self) {
  if (!self.joined) return;
  // Cleared first, so a second call does nothing and the leave is announced once. A session that
  // never tracked leaves silently, as the others were never told of it.
  self.joined = false;
  if (!self.meta) return;
  const std::string diff = message(self.topic, "presence_diff",
                                   json::Object{{"joins", json::Object{}}, {"leaves", json::Object{{self.presence_key, presence_of(self)}}}},
                                   nullptr);
  for (const auto& other : data.realtime) {
    if (other.get() != &self && other->joined && other->topic == self.topic) other->send_text(diff);
  }
}

std::optional<std::string> fault_message(const RealtimeSession& self, RealtimeFault fault) {
  switch (fault) {
    case RealtimeFault::phx_error: return message(self.topic, "phx_error", json::Object{}, nullptr);
    case RealtimeFault::phx_close: return message(self.topic, "phx_close", json::Object{}, nullptr);
    case RealtimeFault::system_error:
      return message(self.topic, "system",
                     json::Object{{"status", "error"}, {"message", "Something went wrong"}, {"extension", "system"}}, nullptr);
    case RealtimeFault::other_topic:
      return message("realtime:relay:someone-else", "broadcast",
                     json::Object{{"type", "broadcast"}, {"event", "sync"}, {"payload", json::Object{}}}, nullptr);
    // Closing, binary frames and stopped reading are not channel messages; RealtimeSession::meet
    // carries them out itself.
    default: return std::nullopt;
  }
}

}  // namespace nuvex::testing::account_service::detail
