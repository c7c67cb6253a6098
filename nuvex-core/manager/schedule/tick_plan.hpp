#pragma once

#include <string>
#include <vector>

#include "nuvex-base/platform/local_time.hpp"
#include "nuvex-core/store/rows.hpp"

// What one scheduler tick starts and stops, decided from the queues as they were before it.
namespace nuvex::core::manager::schedule {

struct ScheduledStop {
  std::string queue_id;
  store::PostAction on_complete;  // a copy: the finish action after the stop time
  friend bool operator==(const ScheduledStop&, const ScheduledStop&) = default;
};

struct TickPlan {
  std::vector<std::string> start;  // due to start and not running, in list order
  std::vector<ScheduledStop> stop;  // due to stop and running, in list order
};

// Both lists test the `running` flags as they were before the tick, so no queue is on both.
TickPlan plan_tick(const std::vector<store::Queue>& queues, const platform::LocalDateTime& previous,
                   const platform::LocalDateTime& now);

}  // namespace nuvex::core::manager::schedule
