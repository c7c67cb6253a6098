/*
 * Drives scheduler_tick by hand over a faked wall clock and checks when queues start, stop and
 * finish. A test builds queues with schedules, calls start_at to bring up the Core at one local
 * time, then tick_at for each later look at the clock. What falls due is judged over the span
 * since the previous look, so the times of the start and of the ticks are the real input. Results
 * are read from the captured log, the event listener and the queues' state. All times are Berlin
 * time, set through TZ for the whole process and undone after each test.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-base/platform/local_time.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/scheduler_task.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "support/queue_home.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::core {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using store::DownloadStatus;
using testing::QueueHome;
namespace fixtures = nuvex::testing::fixtures;

// Three days in a row, before the clocks go back on the last Sunday of October, so each local time
// here names exactly one instant.
constexpr year_month_day kThursday{year{2026}, month{10}, day{15}};
constexpr year_month_day kFriday{year{2026}, month{10}, day{16}};
constexpr year_month_day kSaturday{year{2026}, month{10}, day{17}};

using platform::LocalDateTime;

// A wall-clock reading; the cases are built before the test sets the time zone.
LocalDateTime at(year_month_day date, nanoseconds time_of_day) { return {date, time_of_day}; }
// Only the time of day is lowered, never the date, so the time passed in must be at least one
// second past midnight.
LocalDateTime second_before(LocalDateTime t) { return {t.date, t.time_of_day - 1s}; }

// The instant the Berlin wall clock shows that (dates away from the clock changes).
system_clock::time_point instant(const LocalDateTime& local) {
  // Needs TZ to be set already. std::get throws if the local time is skipped or occurs twice, so a
  // badly chosen date cannot pass unnoticed.
  return std::get<platform::local::Unique>(platform::resolve_local(local)).instant;
}

// Either time may be left out: without a start the schedule only stops a queue that was started
// some other way.
store::Schedule schedule_of(std::optional<std::string> start, std::optional<std::string> stop = std::nullopt) {
  store::Schedule s;
  s.enabled = true;
  s.start_time = std::move(start);
  s.stop_time = std::move(stop);
  return s;
}

// Counts lines that contain the text, not occurrences within a line.
std::size_t count_lines(log::CapturedLog& captured, std::string_view text) {
  const auto lines = captured.sink().lines();
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(text) != std::string::npos;
  }));
}

// An unknown id also reads as not running.
bool running(const Core& core, std::string_view id) {
  for (const store::Queue& queue : core.queues()) {
    if (queue.id == id) return queue.running;
  }
  return false;
}

std::size_t count_type(const std::vector<CoreEvent>& events, std::string_view type) {
  const auto types = testing::types_of(events);
  return static_cast<std::size_t>(std::count(types.begin(), types.end(), type));
}

// A Core on the Berlin wall clock whose ticks the test runs itself: the background scheduler
// only ticks when the Core's monotonic clock moves, which these tests leave alone.
class SchedulerTick : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
  }
  void TearDown() override {
    // The Core has to be gone before the zone changes: its threads may still read the time, and
    // changing the environment while another thread reads it is not allowed.
    q.reset();
    ::unsetenv("TZ");
    ::tzset();
  }

  // Starts the Core at the local instant with the queues; the background tasks have made their
  // first pass (scheduler and progress wait on the clock) before this returns.
  void start_at(const LocalDateTime& t, const std::vector<store::Queue>& queues,
                const std::vector<store::DownloadItem>& items = {}) {
    // The wall clock is set before the start because the Core's starting time is the lower end of
    // the first tick's span.
    q->home.wall->set(instant(t));
    q->start(items, queues);
    // If the wall clock moved before that first pass was over, the pass and not tick_at could be
    // the one to see the new time.
    ASSERT_TRUE(q->clock.wait_blocked(2));
  }
  void tick_at(const LocalDateTime& t) {
    q->home.wall->set(instant(t));
    // Runs on the test's own thread, so the queues' state can be checked as soon as it returns.
    scheduler_tick(*q->core);
  }
  Core& core() { return *q->core; }
  // Lets the item's held job end (failed) and waits until the Core has recorded it.
  bool release_until_failed(const store::DownloadItem& item) {
    q->held.release(item.url);
    // Both conditions are needed: a tick that still sees the job or the old status would take the
    // queue for busy.
    return fixtures::eventually(
        [&] { return !core().running_job(item.id) && core().item(item.id)->status == DownloadStatus::failed; });
  }

  // Optional so that TearDown can end the Core early. It is built before SetUp runs, which is
  // harmless to the zone because the Core itself starts only in start_at.
  std::optional<QueueHome> q{std::in_place};
};

struct FireCase {
  const char* name;
  store::Schedule schedule;
  LocalDateTime started;
  std::vector<LocalDateTime> ticks;
  std::size_t starts;
};

// Monday is 1: in the midnight cases {5} lets Friday's start fire and {4}, Thursday, does not.
store::Schedule on_days(store::Schedule s, std::vector<std::uint8_t> days) {
  s.days = std::move(days);
  return s;
}
// A one-off date takes the place of the weekdays: the Saturday case fires although its days list
// holds only Monday.
store::Schedule once_on(store::Schedule s, std::string date) {
  s.once_date = std::move(date);
  return s;
}

// The second base adds the parameter to the existing fixture, which is not itself a parameterized
// one.
class ScheduledStarts : public SchedulerTick, public ::testing::WithParamInterface<FireCase> {};

// The queue has nothing to download, so each start that falls due stops it again at once and
// the next due start fires anew: the count of starts is the count of times it fell due.
TEST_P(ScheduledStarts, FireAsOftenAsTheirTimeFallsDue) {
  const FireCase& c = GetParam();
  store::Queue queue = testing::plain_queue("q", 1);
  queue.schedule = c.schedule;
  start_at(c.started, {queue});
  // Captured only after the start, so the counts cover the test's own ticks and nothing else.
  log::CapturedLog captured;
  for (const LocalDateTime& t : c.ticks) tick_at(t);
  EXPECT_EQ(count_lines(captured, "schedule: starting queue"), c.starts);
  EXPECT_EQ(count_lines(captured, "queue has nothing to download"), c.starts);
}

// A start fires when its time lies after the previous look, not after the present one, and not too
// far back. At 22:20 a start at 22:00 is 20 minutes late and fires; one at 21:40 is 40 minutes
// late and is lost. The span may cross midnight, and then the date of the start counts, not that
// of the earlier look. After the clock is set back to 21:10:30 the next span begins there, so
// 21:10:30 itself is lost and 21:10:31 fires.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduledStarts,
    ::testing::Values(
        FireCase{"OnceWithTicksASecondApart", schedule_of("22:00"), at(kFriday, 21h + 59min + 58s),
                 {at(kFriday, 21h + 59min + 59s), at(kFriday, 22h), at(kFriday, 22h + 1s), at(kFriday, 22h + 2s)}, 1},
        FireCase{"LateAfterAWakeAt2220", schedule_of("22:00"), at(kFriday, 21h + 50min), {at(kFriday, 22h + 20min)}, 1},
        FireCase{"NotHalfAnHourLate", schedule_of("21:40"), at(kFriday, 21h + 30min), {at(kFriday, 22h + 20min)}, 0},
        FireCase{"NotBeforeTheCoreStarted", schedule_of("22:00"), at(kFriday, 22h + 5min), {at(kFriday, 22h + 5min + 1s)}, 0},
        FireCase{"MidnightOnAQualifyingDate", on_days(schedule_of("00:00"), {5}), at(kThursday, 23h + 59min + 59s + 600ms),
                 {at(kFriday, 600ms)}, 1},
        FireCase{"MidnightOnAnotherDate", on_days(schedule_of("00:00"), {4}), at(kThursday, 23h + 59min + 59s + 600ms),
                 {at(kFriday, 600ms)}, 0},
        FireCase{"WorkdaysOnFriday", on_days(schedule_of("22:00", "06:00"), {1, 2, 3, 4, 5}), at(kFriday, 21h + 59min),
                 {at(kFriday, 22h)}, 1},
        FireCase{"WorkdaysNotOnSaturday", on_days(schedule_of("22:00", "06:00"), {1, 2, 3, 4, 5}), at(kSaturday, 21h + 59min),
                 {at(kSaturday, 22h)}, 0},
        FireCase{"OneOffDateOnItsDay", on_days(once_on(schedule_of("22:00"), "2026-10-17"), {1}), at(kSaturday, 21h + 59min),
                 {at(kSaturday, 22h)}, 1},
        FireCase{"OneOffDateNotTheDayBefore", once_on(schedule_of("22:00"), "2026-10-17"), at(kFriday, 21h + 59min),
                 {at(kFriday, 22h)}, 0},
        // Set back one hour: the tick that sees the jump fires nothing, the next ones the repeated hour.
        FireCase{"ClockBackTheJumpTickFiresNothing", schedule_of("21:10:30"), at(kFriday, 22h + 10min + 30s),
                 {at(kFriday, 21h + 10min + 30s), at(kFriday, 21h + 10min + 31s)}, 0},
        FireCase{"ClockBackTheRepeatedHourFires", schedule_of("21:10:31"), at(kFriday, 22h + 10min + 30s),
                 {at(kFriday, 21h + 10min + 30s), at(kFriday, 21h + 10min + 31s)}, 1},
        // Set forward two hours: only the last half hour before the new time.
        FireCase{"ClockForwardWithinHalfAnHour", schedule_of("21:45"), at(kFriday, 20h), {at(kFriday, 22h)}, 1},
        FireCase{"ClockForwardOlderTimesAreLost", schedule_of("21:15"), at(kFriday, 20h), {at(kFriday, 22h)}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A queue with one held item, so a started queue keeps running.
struct HeldQueue {
  store::Queue queue;
  store::DownloadItem item;
};
// The queue and its item are built together so that their ids match: queue "a" gets the item
// "a-item".
HeldQueue held_queue(const std::string& id, store::Schedule schedule, const std::filesystem::path& dir) {
  HeldQueue out{testing::plain_queue(id, 1), testing::queued_item(id + "-item", id, 1, dir)};
  out.queue.schedule = std::move(schedule);
  // Idle instead of queued, so nothing downloads until the queue is started.
  out.item.status = DownloadStatus::idle;
  return out;
}

// Both times fall due in the same tick, and whether the queue was running decides which one
// applies. Queue "a" must not be stopped right after its start, nor "b" started again after its
// stop.
TEST_F(SchedulerTick, EqualStartAndStopStartAStoppedQueueAndStopARunningOneInOneTick) {
  const auto a = held_queue("a", schedule_of("22:00", "22:00"), q->home.dir.path());
  const auto b = held_queue("b", schedule_of("22:00", "22:00"), q->home.dir.path());
  start_at(at(kFriday, 21h), {a.queue, b.queue}, {a.item, b.item});
  // Only "b" is started by hand, an hour before the tick, so the two queues meet 22:00 in opposite
  // states.
  core().start_queue("b");
  ASSERT_TRUE(running(core(), "b"));
  tick_at(at(kFriday, 22h));
  EXPECT_TRUE(running(core(), "a"));
  EXPECT_FALSE(running(core(), "b"));
}

struct NightCase {
  const char* name;
  store::Schedule schedule;
  LocalDateTime start, stop;
};

class NightStops : public SchedulerTick, public ::testing::WithParamInterface<NightCase> {};

// The stop the next morning is on a date the schedule leaves out: the queue runs on.
TEST_P(NightStops, TheMorningStopOnALeftOutDateDoesNotStopTheQueue) {
  const NightCase& c = GetParam();
  const auto night = held_queue("n", c.schedule, q->home.dir.path());
  // Starting at 21:59:59 makes the first tick's span a single second that ends at the scheduled
  // start.
  start_at(second_before(c.start), {night.queue}, {night.item});
  tick_at(c.start);
  ASSERT_TRUE(running(core(), "n"));
  // This look just before the stop narrows the last span to one second as well. The stop time is
  // then plainly due, and only its date can keep the queue running.
  tick_at(second_before(c.stop));
  tick_at(c.stop);
  EXPECT_TRUE(running(core(), "n"));
}

// Both nights begin on Friday and end on Saturday at 06:00. Saturday is not among the days 1 to 5,
// and it is not the one-off date 2026-10-16 either.
INSTANTIATE_TEST_SUITE_P(
    Cases, NightStops,
    ::testing::Values(NightCase{"Workdays", on_days(schedule_of("22:00", "06:00"), {1, 2, 3, 4, 5}), at(kFriday, 22h),
                                at(kSaturday, 6h)},
                      NightCase{"OneOffDate", once_on(schedule_of("22:00", "06:00"), "2026-10-16"), at(kFriday, 22h),
                                at(kSaturday, 6h)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulerTick, AStopTimeStopsTheQueueAndRunsItsFinishActionWithoutQueueFinished) {
  // There is no start time, so the test has to start the queue itself before the tick.
  store::Schedule s = schedule_of(std::nullopt, "06:00");
  s.on_complete = store::post::Exit{};
  const auto morning = held_queue("m", s, q->home.dir.path());
  start_at(at(kSaturday, 5h + 59min), {morning.queue}, {morning.item});
  core().start_queue("m");
  log::CapturedLog captured;
  // Subscribed after the queue was started, so the events drained later come from the stop and not
  // from the start.
  auto listener = core().subscribe();
  tick_at(at(kSaturday, 6h));
  const auto events = testing::drain(listener);
  EXPECT_FALSE(running(core(), "m"));
  EXPECT_TRUE(captured.contains("schedule: stopping queue"));
  EXPECT_TRUE(captured.contains("schedule: finish action after the stop time"));
  EXPECT_EQ(count_type(events, "exitRequested"), 1U);
  // A queue stopped by its schedule still had work, so its finish action runs but it is not
  // reported as finished.
  EXPECT_EQ(count_type(events, "queueFinished"), 0U);
}

struct EndCase {
  const char* name;
  bool pause;  // the user pauses the item; else its job fails
};

class QueueEnds : public SchedulerTick, public ::testing::WithParamInterface<EndCase> {};

// Pausing or failing the only item leaves the queue without work, but the queue is still marked as
// running until a tick notices. Both ways must end the same: one queueFinished and one
// exitRequested from the finish action.
TEST_P(QueueEnds, AStartedQueueWithoutWorkFinishesAtTheNextTick) {
  store::Schedule s;
  s.on_complete = store::post::Exit{};
  const auto work = held_queue("w", s, q->home.dir.path());
  start_at(at(kFriday, 12h), {work.queue}, {work.item});
  core().start_queue("w");
  // The job must really be running first, or there would be nothing to pause or release.
  ASSERT_TRUE(q->held.wait_started(1));
  if (GetParam().pause) {
    core().pause_items({work.item.id});
  } else {
    q->held.release(work.item.url);
  }
  // Waits for the job to be gone and its status recorded, so that the next tick finds no work
  // left.
  ASSERT_TRUE(fixtures::eventually([&] { return !core().running_job(work.item.id) && core().item(work.item.id)->status ==
                                                  (GetParam().pause ? DownloadStatus::paused : DownloadStatus::failed); }));
  log::CapturedLog captured;
  auto listener = core().subscribe();
  tick_at(at(kFriday, 12h + 1s));
  const auto events = testing::drain(listener);
  EXPECT_FALSE(running(core(), "w"));
  EXPECT_TRUE(captured.contains("queue finished"));
  EXPECT_EQ(count_type(events, "queueFinished"), 1U);
  EXPECT_EQ(count_type(events, "exitRequested"), 1U);
  tick_at(at(kFriday, 12h + 2s));  // reported once
  EXPECT_EQ(count_type(testing::drain(listener), "queueFinished"), 0U);
}

INSTANTIATE_TEST_SUITE_P(Cases, QueueEnds, ::testing::Values(EndCase{"ItemsPaused", true}, EndCase{"LastItemFailed", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulerTick, AOneOffScheduleIsRetiredWhenItsQueueFinishes) {
  store::Schedule s = once_on(schedule_of("22:00"), "2026-10-16");
  // Asks for a wake timer, so that its removal can be checked at the end.
  s.wake = true;
  const auto once = held_queue("o", s, q->home.dir.path());
  start_at(at(kFriday, 21h + 59min), {once.queue}, {once.item});
  tick_at(at(kFriday, 22h));
  ASSERT_TRUE(q->held.wait_started(1));
  // The failed job is the queue's last work, so the tick at 22:00:01 finds it finished.
  ASSERT_TRUE(release_until_failed(once.item));
  auto listener = core().subscribe();
  tick_at(at(kFriday, 22h + 1s));
  const auto types = testing::types_of(testing::drain(listener));
  // The search for queuesChanged begins at this event, because an earlier one would only tell of
  // the queue's state before the retirement.
  const auto finished = std::find(types.begin(), types.end(), "queueFinished");
  ASSERT_NE(finished, types.end());
  EXPECT_NE(std::find(finished, types.end(), "queuesChanged"), types.end());  // the retirement's
  const auto queues = core().queues();
  const auto it = std::find_if(queues.begin(), queues.end(), [](const store::Queue& x) { return x.id == "o"; });
  ASSERT_NE(it, queues.end());
  // Retiring switches the schedule off but keeps its date.
  EXPECT_FALSE(it->schedule.enabled);
  EXPECT_EQ(it->schedule.once_date, std::optional<std::string>("2026-10-16"));
  EXPECT_FALSE(q->home.wake_timers->current().contains("o"));  // its timer went with it
}

struct SoundCase {
  const char* name;
  bool on_queue_done;
  store::PostAction action;
  std::size_t sounds;
};

class QueueSound : public SchedulerTick, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(QueueSound, TheQueueSoundFollowsTheSettingAndTheSoundActionAddsItsOwn) {
  const SoundCase& c = GetParam();
  store::Schedule s;
  s.on_complete = c.action;
  const auto work = held_queue("s", s, q->home.dir.path());
  start_at(at(kFriday, 12h), {work.queue}, {work.item});
  // Set in both cases, so the result does not rest on the setting's default.
  ASSERT_TRUE(core().update_settings(*json::parse(c.on_queue_done ? R"({"sounds":{"onQueueDone":true}})"
                                                                   : R"({"sounds":{"onQueueDone":false}})")));
  core().start_queue("s");
  ASSERT_TRUE(q->held.wait_started(1));
  ASSERT_TRUE(release_until_failed(work.item));
  // Subscribed after the job has ended, so only what the finishing tick sends is counted.
  auto listener = core().subscribe();
  tick_at(at(kFriday, 12h + 1s));
  std::size_t queue_sounds = 0;
  for (const CoreEvent& e : testing::drain(listener)) {
    // Sounds of another kind are passed over.
    if (const auto* sound = std::get_if<event::PlaySound>(&e); sound != nullptr && sound->kind == "queue") ++queue_sounds;
  }
  EXPECT_EQ(queue_sounds, c.sounds);
}

// With the setting on, the finished queue plays one sound and the Sound action a second of the
// same kind, which makes 2. With the setting off and no action there is none.
INSTANTIATE_TEST_SUITE_P(Cases, QueueSound,
                         ::testing::Values(SoundCase{"Off", false, store::post::None{}, 0},
                                           SoundCase{"OnWithTheSoundAction", true, store::post::Sound{}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::core::manager::core
