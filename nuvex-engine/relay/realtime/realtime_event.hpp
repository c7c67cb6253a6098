#pragma once

#include <string>
#include <variant>
#include <vector>

#include "nuvex-base/json/value.hpp"

namespace nuvex::engine::relay::realtime {

// A device present on the topic: the key it tracks itself under and the first of its metas.
struct PresenceEntry {
  std::string key;
  json::Value meta;
  bool operator==(const PresenceEntry&) const = default;
};

// What the channel's reader delivers.
namespace events {
struct Joined {
  bool operator==(const Joined&) const = default;
};
struct Broadcast {
  std::string event;
  json::Value payload;
  bool operator==(const Broadcast&) const = default;
};
struct PresenceState {
  std::vector<PresenceEntry> entries;
  bool operator==(const PresenceState&) const = default;
};
struct PresenceJoin {
  std::vector<PresenceEntry> entries;
  bool operator==(const PresenceJoin&) const = default;
};
struct PresenceLeave {
  std::vector<std::string> keys;
  bool operator==(const PresenceLeave&) const = default;
};
struct Closed {
  std::string text;
  bool operator==(const Closed&) const = default;
};
}  // namespace events

using RealtimeEvent = std::variant<events::Joined, events::Broadcast, events::PresenceState, events::PresenceJoin,
                                   events::PresenceLeave, events::Closed>;

// The entries of a presence object: for each member (ascending) whose "metas" is a non-empty
// array, the member's name and a copy of the first meta. Anything but an object gives none.
std::vector<PresenceEntry> presence_metas_from_value(const json::Value& value);

}  // namespace nuvex::engine::relay::realtime
