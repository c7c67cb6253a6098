/*
 * Checks how one tick turns due schedules into lists of queues to start and to stop, with each
 * queue's running flag as it was before the tick.
 */
#include "nuvex-core/manager/schedule/tick_plan.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace nuvex::core::manager::schedule {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

store::Queue queue(std::string id, const char* start, const char* stop, bool running) {
  store::Queue q;
  q.id = std::move(id);
  q.running = running;
  q.schedule.enabled = true;
  q.schedule.start_time = start;
  q.schedule.stop_time = stop;
  q.schedule.on_complete = store::post::Shutdown{};
  return q;
}

TEST(PlanTick, TheRunningFlagsBeforeTheTickDecideAndNoQueueIsOnBothLists) {
  const platform::LocalDateTime previous{2026y / December / 18, 21h + 59min + 59s};
  const platform::LocalDateTime now{2026y / December / 18, 22h};
  // All four have something due at 22:00. The first two have both times due, and the flag picks
  // one. early-stop is not running and busy already is, so neither is listed.
  const auto plan = plan_tick({queue("stopped", "22:00", "22:00", false), queue("running", "22:00", "22:00", true),
                               queue("early-stop", "23:00", "22:00", false), queue("busy", "22:00", "06:00", true)},
                              previous, now);
  EXPECT_EQ(plan.start, (std::vector<std::string>{"stopped"}));
  EXPECT_EQ(plan.stop, (std::vector<ScheduledStop>{{"running", store::post::Shutdown{}}}));
}

}  // namespace
}  // namespace nuvex::core::manager::schedule
