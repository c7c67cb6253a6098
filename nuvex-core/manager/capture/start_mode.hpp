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
constexpr auto json_record(std::type_identity<Queue>) {
  return json::record<Queue>("Queue", json::field("queueId", &Queue::queue_id));
}
}  // namespace start_mode

// What happens to new items once stored. In JSON {"type": "now"}, {"type": "later"} or
// {"type": "queue", "queueId": id}; the array [tag, id] is read too (["now"], ["queue", "q1"]).
struct StartMode : std::variant<start_mode::Now, start_mode::Later, start_mode::Queue> {
  using variant::variant;
};

constexpr auto json_union(std::type_identity<StartMode>) {
  using namespace start_mode;
  return json::internal_union<StartMode>("StartMode", "type", json::unit_variant<Now>("now", "Now"),
                                         json::unit_variant<Later>("later", "Later"),
                                         json::record_variant<Queue>("queue", "Queue"));
}

}  // namespace nuvex::core::manager::capture
