#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/actions/post_actions.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "support/core_fixture.hpp"
#include "support/queue_home.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::core {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using testing::QueueHome;
namespace fixtures = nuvex::testing::fixtures;

system_clock::time_point instant_at(year_month_day date, nanoseconds time_of_day) {
  return std::get<platform::local::Unique>(platform::resolve_local({date, time_of_day})).instant;
}

std::int64_t unix_of(system_clock::time_point t) { return duration_cast<seconds>(t.time_since_epoch()).count(); }

store::Queue waking(std::string id, std::string start, std::optional<std::string> once = std::nullopt) {
  store::Queue q = testing::plain_queue(std::move(id), 1);
  q.schedule.enabled = true;
  q.schedule.wake = true;
  q.schedule.start_time = std::move(start);
  q.schedule.once_date = std::move(once);
  return q;
}

// A Core on the Berlin wall clock with recording power and wake timers.
class WakeAndPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
  }
  void TearDown() override {
    q.reset();
    ::unsetenv("TZ");
    ::tzset();
  }
  void start_at(system_clock::time_point t, const std::vector<store::Queue>& queues) {
    q->home.wall->set(t);
    q->start({}, queues);
  }
  std::optional<QueueHome> q{std::in_place};
};

TEST_F(WakeAndPreview, TimersRingHalfAMinuteBeforeExistingStartsWithinTwoWeeks) {
  // 28 March 2026, noon: tomorrow 02:30 does not exist in Berlin (the clocks skip 02:00-03:00).
  constexpr year_month_day saturday{year{2026}, month{3}, day{28}};
  start_at(instant_at(saturday, 12h), {waking("seven", "07:00"), waking("gap", "02:30"),
                               waking("far", "10:00", "2026-04-17")});
  q->core->arm_wake_timers();
  const platform::WakeTimes expected{{"seven", unix_of(instant_at(year{2026} / 3 / 29, 6h + 59min + 30s))}};
  EXPECT_EQ(q->home.wake_timers->current(), expected);

  const auto runs = q->core->next_schedule_runs();
  const std::vector<std::pair<std::string, std::optional<std::string>>> preview{
      {"main", std::nullopt},
      {"seven", "2026-03-29 07:00"},
      {"gap", "2026-03-29 02:30"},
      {"far", std::nullopt}};
  EXPECT_EQ(runs, preview);
}

TEST_F(WakeAndPreview, AnEditedOrDisabledScheduleKeepsNoOldTimer) {
  constexpr year_month_day friday{year{2026}, month{10}, day{16}};
  start_at(instant_at(friday, 12h), {waking("a", "07:00"), waking("b", "08:00")});
  q->core->arm_wake_timers();
  ASSERT_EQ(q->home.wake_timers->current().size(), 2U);
  store::Queue a = waking("a", "09:00");
  q->core->upsert_queue(a);
  store::Queue b = waking("b", "08:00");
  b.schedule.enabled = false;
  q->core->upsert_queue(b);
  q->core->arm_wake_timers();
  const platform::WakeTimes expected{{"a", unix_of(instant_at(year{2026} / 10 / 17, 8h + 59min + 30s))}};
  EXPECT_EQ(q->home.wake_timers->current(), expected);
}

// Finish actions reached through the Core: its events, its clock, its power layer.
class CoreFinishActions : public ::testing::Test {
 protected:
  CoreFinishActions() { q.start({}); }
  // Both background tasks and the countdown wait on the clock.
  void run_out() {
    ASSERT_TRUE(q.clock.wait_blocked(3));
    q.clock.advance(actions::kPostActionDelay);
  }
  QueueHome q;
};

TEST_F(CoreFinishActions, AShutdownCountdownIsAnnouncedAndACancelStopsIt) {
  log::CapturedLog captured;
  auto listener = q.core->subscribe();
  detail::members(*q.core).run_post_action(store::post::Shutdown{});
  const auto events = testing::drain(listener);
  ASSERT_EQ(events.size(), 1U);
  const auto* pending = std::get_if<event::PendingPostAction>(&events.front());
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(pending->seconds, 30U);
  EXPECT_EQ(pending->action, store::PostAction(store::post::Shutdown{}));
  EXPECT_TRUE(q.core->cancel_post_action());
  EXPECT_TRUE(fixtures::eventually([&] { return captured.contains("post action cancelled"); }));
  q.clock.advance(actions::kPostActionDelay);
  EXPECT_FALSE(q.core->cancel_post_action());
  EXPECT_TRUE(q.home.power->actions().empty());
}

TEST_F(CoreFinishActions, AShutdownLeftAloneShutsDownAfterThirtySeconds) {
  detail::members(*q.core).run_post_action(store::post::Shutdown{});
  run_out();
  ASSERT_TRUE(fixtures::eventually([&] { return !q.home.power->actions().empty(); }));
  EXPECT_EQ(q.home.power->actions(), std::vector<platform::PowerAction>{platform::PowerAction::shutdown});
}

TEST_F(CoreFinishActions, AFailingSuspendIsLogged) {
  log::CapturedLog captured;
  q.home.power->fail_with("systemctl exited with exit code: 1");
  detail::members(*q.core).run_post_action(store::post::Sleep{});
  run_out();
  EXPECT_TRUE(fixtures::eventually([&] { return captured.contains("power action failed: systemctl exited with exit code: 1"); }));
}

TEST_F(CoreFinishActions, ExitAndSoundActAtOnceWhateverTheSoundSettings) {
  ASSERT_TRUE(q.core->update_settings(*json::parse(R"({"sounds":{"enabled":false}})")));
  auto listener = q.core->subscribe();
  detail::members(*q.core).run_post_action(store::post::Exit{});
  detail::members(*q.core).run_post_action(store::post::Sound{});
  EXPECT_EQ(testing::types_of(testing::drain(listener)), (std::vector<std::string>{"exitRequested", "playSound"}));
  EXPECT_FALSE(q.core->cancel_post_action());
}

}  // namespace
}  // namespace nuvex::core::manager::core
