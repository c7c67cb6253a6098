#include "nuvex-engine/relay/realtime/realtime_event.hpp"

namespace nuvex::engine::relay::realtime {

std::vector<PresenceEntry> presence_metas_from_value(const json::Value& value) {
  std::vector<PresenceEntry> entries;
  const json::Object* members = value.as_object();
  if (members == nullptr) return entries;
  for (const auto& [key, member] : *members) {
    const json::Value* metas = member.find("metas");
    if (metas == nullptr || metas->as_array() == nullptr || metas->as_array()->empty()) continue;
    entries.push_back(PresenceEntry{key, metas->as_array()->front()});
  }
  return entries;
}

}  // namespace nuvex::engine::relay::realtime
