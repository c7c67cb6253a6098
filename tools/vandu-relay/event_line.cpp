/*
 * Turns one channel event into JSON text: event_line visits the variant with Line, whose overload
 * for that event builds the object. No line feed is added; the caller does that.
 */
#include "tools/vandu-relay/event_line.hpp"

#include "nuvex-base/json/text_writer.hpp"

namespace nuvex::tools::relay {
namespace {

using namespace engine::relay::realtime;

// Keeps the order of the entries; with none the result is an empty array, so the "entries" key is
// still present.
json::Value entries_of(const std::vector<PresenceEntry>& entries) {
  json::Array out;
  for (const PresenceEntry& entry : entries) out.emplace_back(json::Object{{"key", entry.key}, {"meta", entry.meta}});
  return out;
}

// There is no catch-all overload, so a new event type in the variant does not compile until it
// gets one here.
struct Line {
  json::Object operator()(const events::Joined&) const { return {{"event", "joined"}}; }
  json::Object operator()(const events::Broadcast& b) const {
    return {{"event", "broadcast"}, {"name", b.event}, {"payload", b.payload}};
  }
  json::Object operator()(const events::PresenceState& p) const {
    return {{"event", "presence_state"}, {"entries", entries_of(p.entries)}};
  }
  json::Object operator()(const events::PresenceJoin& p) const {
    return {{"event", "presence_join"}, {"entries", entries_of(p.entries)}};
  }
  json::Object operator()(const events::PresenceLeave& p) const {
    json::Array keys(p.keys.begin(), p.keys.end());
    return {{"event", "presence_leave"}, {"keys", std::move(keys)}};
  }
  json::Object operator()(const events::Closed& c) const { return {{"event", "closed"}, {"text", c.text}}; }
};

}  // namespace

std::string event_line(const RealtimeEvent& event) { return json::to_text(std::visit(Line{}, event)); }

}  // namespace nuvex::tools::relay
