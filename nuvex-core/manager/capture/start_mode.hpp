#pragma once

#include <string>
#include <type_traits>
#include <variant>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/tagged_union.hpp"

namespace nuvex::core::manager::capture {

namespace start_mode {
// Start the new items at once, as far as the simultaneous-download limit allows.
struct Now {
  bool operator==(const Now&) const = default;
};
// Leave them stopped.
struct Later {
  bool operator==(const Later&) const = default;
};
// Put them in the queue with this id (not checked); queued at once when that queue runs.
struct Queue {
  std::string queue_id;
  bool operator==(const Queue&) const = default;
};
}  // namespace start_mode

// What happens to new items once stored. In JSON {"type": "now"}, {"type": "later"} or
// {"type": "queue", "queueId": id}, read like a queue's finish action: the tag as a name or a
// one-key object holding null, `queueId` required for "queue" and absent or null otherwise, and
// the array [tag, queueId] (["now", null], ["queue", "q1"]).
struct StartMode : std::variant<start_mode::Now, start_mode::Later, start_mode::Queue> {
  using variant::variant;
};

constexpr auto json_union(std::type_identity<StartMode>) {
  using namespace start_mode;
  return json::adjacent_union<StartMode>("StartMode", "type", "queueId", json::unit_variant<Now>("now", "Now"),
                                         json::unit_variant<Later>("later", "Later"),
                                         json::content_variant("queue", "Queue", &Queue::queue_id));
}

}  // namespace nuvex::core::manager::capture
