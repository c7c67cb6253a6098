/*
 * Runs the queue, category, folder-move and schedule commands by name with JSON argument text,
 * then compares the reply with an exact text or with the state of the core behind it. Every test
 * builds its own CoreApp, so items and queues never carry over from one test to the next. Items
 * are mostly prepared directly on the core, while the command under test goes through call, and
 * json_of or error_of turns its reply into text. A refusal is checked together with the state it
 * must leave as it was. The clock and the wake timers are passed in where the answer depends on
 * them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/wake_timers.hpp"
#include "nuvex-core/store/record_json.hpp"
#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "support/items.hpp"
#include "testing/fixtures/small_tmpfs.hpp"

namespace nuvex::app::commands {
namespace {

using core::store::Category;
using core::store::Queue;
using testing::add_idle_item;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::json_of;

// Gives the core's queues in the text form a reply carries, so one string comparison covers every
// written field and the order of the queues.
std::string queues_json(const CoreApp& c) { return *json::write_text(c.core->queues()); }

// A reply that cannot be read marks the test as failed but still yields an empty list, so the
// caller goes on to its own checks without dereferencing an empty result.
std::vector<Queue> queues_of(const Reply& reply) {
  auto read = json::read_text<std::vector<Queue>>(json_of(reply));
  EXPECT_TRUE(read.has_value()) << json_of(reply);
  return read ? *read : std::vector<Queue>{};
}

// Writes a valid record with a zero and then swaps the number in the text, which lets a test send
// values such as -1 that the unsigned field cannot hold.
std::string queue_json(const std::string& id, int max_concurrent) {
  Queue q;
  q.id = id;
  q.name = "Night";
  q.max_concurrent = 0;
  std::string text = *json::write_text(q);
  // The page may send any whole number; the record's own field is unsigned.
  auto at = text.find("\"maxConcurrent\":0");
  // 17 is the length of "maxConcurrent":0 with its quotes, so 50 gives "maxConcurrent":50. The
  // field must be written without a space after the colon, or the search finds nothing and replace
  // throws std::out_of_range.
  return text.replace(at, 17, "\"maxConcurrent\":" + std::to_string(max_concurrent));
}

TEST(QueueCommands, TheMainQueueAndBuiltInCategoriesCannotBeDeleted) {
  CoreApp c = CoreApp::make();
  std::string id = add_idle_item(*c.core, "a.bin", c.dir.path() / "dl");
  c.core->assign_to_queue({id}, std::string("main"));
  const std::string before = queues_json(c);
  EXPECT_EQ(error_of(call(c.app, "delete_queue", R"({"id":"main"})")), "The main queue cannot be deleted");
  EXPECT_EQ(queues_json(c), before);
  // The item is checked as well, because the queue list alone would not show that a refused delete
  // had already taken items out of the queue.
  EXPECT_EQ(c.core->item(id)->queue_id, std::optional<std::string>("main"));

  const auto categories = c.core->categories();
  EXPECT_EQ(error_of(call(c.app, "delete_category", R"({"id":"video"})")), "Built-in categories cannot be deleted");
  EXPECT_EQ(c.core->categories(), categories);
}

TEST(QueueCommands, DeletingAnUnknownQueueAnswersTheUnchangedList) {
  CoreApp c = CoreApp::make();
  const std::string before = queues_json(c);
  // An unknown id is not an error here: the answer is the full list, equal to the earlier text
  // byte for byte.
  EXPECT_EQ(json_of(call(c.app, "delete_queue", R"({"id":"nope"})")), before);
}

TEST(QueueCommands, StartingAnEmptyQueueAnswersNullAndAnnouncesItsEnd) {
  CoreApp c = CoreApp::make();
  // Subscribed before the command, so that the event sent while it runs can be received.
  auto events = c.core->subscribe();
  EXPECT_EQ(json_of(call(c.app, "start_queue", R"({"id":"main"})")), "null");
  bool finished = false;
  // Empties the subscription and skips events of other types. Each QueueFinished overwrites the
  // flag, so the last one seen decides.
  while (auto event = events.try_recv()) {
    if (const auto* f = std::get_if<core::manager::core::event::QueueFinished>(&*event)) finished = f->queue_id == "main";
  }
  EXPECT_TRUE(finished);
  EXPECT_FALSE(c.core->queues().front().running);
  // Stopping a queue that is not running answers null too, not an error.
  EXPECT_EQ(json_of(call(c.app, "stop_queue", R"({"id":"main"})")), "null");
}

TEST(QueueCommands, AssignWithoutOrWithNullQueueIdTakesItemsOutOfTheirQueues) {
  CoreApp c = CoreApp::make();
  std::string id = add_idle_item(*c.core, "a.bin", c.dir.path() / "dl");
  // The first tail closes the object with no queueId at all, the second sends an explicit null.
  // The item is put back into main at the start of each pass, so the second pass does not succeed
  // merely because the first had already emptied queue_id.
  for (const char* tail : {"}", ",\"queueId\":null}"}) {
    EXPECT_EQ(json_of(call(c.app, "assign_to_queue", "{\"ids\":[\"" + id + "\"],\"queueId\":\"main\"}")), "null");
    ASSERT_EQ(c.core->item(id)->queue_id, std::optional<std::string>("main"));
    EXPECT_EQ(json_of(call(c.app, "assign_to_queue", "{\"ids\":[\"" + id + "\"]" + tail)), "null");
    EXPECT_FALSE(c.core->item(id)->queue_id.has_value()) << tail;
  }
}

TEST(QueueCommands, MoveInQueueRefusesAFractionalDelta) {
  CoreApp c = CoreApp::make();
  std::string a = add_idle_item(*c.core, "a.bin", c.dir.path() / "dl");
  std::string b = add_idle_item(*c.core, "b.bin", c.dir.path() / "dl");
  c.core->assign_to_queue({a, b}, std::string("main"));
  const auto before = c.core->item(a)->position;
  std::string error = error_of(call(c.app, "move_in_queue", "{\"ids\":[\"" + a + "\"],\"delta\":1.5}"));
  // rfind with position 0 tests for a prefix only. The words after the colon are left open, and
  // the whole message is printed on failure.
  EXPECT_EQ(error.rfind("invalid args `delta` for command `move_in_queue`: ", 0), 0U) << error;
  EXPECT_EQ(c.core->item(a)->position, before);
  // Zero is a whole number, so it is accepted, and it moves nothing.
  EXPECT_EQ(json_of(call(c.app, "move_in_queue", "{\"ids\":[\"" + a + "\"],\"delta\":0}")), "null");
  EXPECT_EQ(c.core->item(a)->position, before);
}

TEST(QueueCommands, MoveToFolderCountsMovedAndKept) {
  CoreApp c = CoreApp::make();
  const auto target = c.dir.path() / "target";
  // The reply is a pair, moved first and kept second. With no ids both are zero.
  EXPECT_EQ(json_of(call(c.app, "move_to_folder", "{\"ids\":[],\"dir\":\"" + target.string() + "\"}")), "[0,0]");
  std::string there = add_idle_item(*c.core, "there.bin", target);
  std::string busy = add_idle_item(*c.core, "busy.bin", c.dir.path() / "elsewhere");
  // An unfinished item that has begun (here: being processed) stays where it is.
  ASSERT_TRUE(c.core->mark_item_processing(busy, std::nullopt, c.dir.path() / "elsewhere" / "busy.bin", 10));
  std::string args = "{\"ids\":[\"nope\",\"" + there + "\",\"" + busy + "\"],\"dir\":\"" + target.string() + "\"}";
  // The unknown id counts in neither number, the item already in the target folder counts as
  // moved, and the busy one counts as kept, so three ids give [1,1].
  EXPECT_EQ(json_of(call(c.app, "move_to_folder", args)), "[1,1]");
  EXPECT_EQ(c.core->item(busy)->save_dir, c.dir.path() / "elsewhere");
}

TEST(QueueCommands, MoveToFolderMovesAFinishedFileOntoAnotherVolume) {
  CoreApp c = CoreApp::make();
  // A tmpfs mount is a file system of its own, and a plain rename cannot cross from one to
  // another. Where mounting is not possible the test is skipped, not failed.
  auto volume = nuvex::testing::fixtures::SmallTmpfs::mount("1m");
  if (!volume) GTEST_SKIP() << volume.error();
  const auto from = c.dir.path() / "dl";
  std::string done = add_idle_item(*c.core, "done.bin", from);
  // The file carries the item's name in the item's folder and exists before the item is finished,
  // so there is real content to move.
  testing::write_file(from / "done.bin", "finished bytes");
  ASSERT_TRUE(c.core->finish_item(done, std::nullopt).has_value());
  std::string args = "{\"ids\":[\"" + done + "\"],\"dir\":\"" + volume->path().string() + "\"}";
  EXPECT_EQ(json_of(call(c.app, "move_to_folder", args)), "[1,0]");
  EXPECT_TRUE(std::filesystem::exists(volume->path() / "done.bin"));
  // A copy that left the source behind would pass the check above, so the old place must be empty
  // as well.
  EXPECT_FALSE(std::filesystem::exists(from / "done.bin"));
  EXPECT_EQ(c.core->item(done)->save_dir, volume->path());
}

TEST(QueueCommands, UpsertQueueKeepsMaxConcurrentWithinOneToThirtyTwo) {
  CoreApp c = CoreApp::make();
  // The given number is signed like the page's input, and the listed one has the unsigned type of
  // the record.
  struct Case {
    int given;
    std::uint32_t listed;
  };
  // 0 is raised to 1 and 50 is lowered to 32. Both passes use the id night, so the second one
  // updates the queue the first one created.
  for (Case k : {Case{0, 1}, Case{50, 32}}) {
    auto queues = queues_of(call(c.app, "upsert_queue", "{\"queue\":" + queue_json("night", k.given) + "}"));
    auto night = std::ranges::find(queues, std::string("night"), &Queue::id);
    ASSERT_NE(night, queues.end()) << k.given;
    EXPECT_EQ(night->max_concurrent, k.listed) << k.given;
  }
}

TEST(QueueCommands, TheScheduleCommandsAnswerFromTheScheduler) {
  CoreApp c = CoreApp::make();
  // A queue without a planned run is still listed, with null in place of a time.
  EXPECT_EQ(json_of(call(c.app, "next_schedule_runs", "{}")), R"([["main",null]])");
  EXPECT_EQ(json_of(call(c.app, "cancel_post_action", "{}")), "false");  // no countdown waiting
}

// The sheet learns whether a schedule's wake can wake the computer from the Core's own wake timers.
TEST(QueueCommands, WakeTimersAllowedAnswersWhatTheSystemLetsTheTimersDo) {
  for (const bool allowed : {true, false}) {
    auto timers = std::make_shared<platform::RecordingWakeTimers>();
    timers->set_allowed(allowed);
    CoreApp c = CoreApp::make_with([&](core::manager::core::CoreOptions& options) { options.wake_timers = timers; });
    EXPECT_EQ(json_of(call(c.app, "wake_timers_allowed", "{}")), allowed ? "true" : "false");
  }
}

// A daily 02:00 start seen from the minute before and from the minute itself (Berlin time).
TEST(QueueCommands, TheNextRunOfADailyScheduleIsTodayBeforeItsMinuteAndTomorrowFromIt) {
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  using namespace std::chrono;
  // 16 October 2026 is a Friday; Berlin is at UTC+2 then.
  const auto local = [](int hour, int minute) {
    // Berlin time minus two hours is UTC. local(1, 59) becomes minus one hour plus 59 minutes,
    // which is 23:59 UTC on 15 October, and local(2, 0) is midnight UTC on the 16th.
    return sys_days{year{2026} / 10 / 16} + hours{hour - 2} + minutes{minute};
  };
  // Shared with the clock function so that the time can be moved while the core is alive, and
  // atomic so that a read from another thread would not race with the store below.
  auto now = std::make_shared<std::atomic<system_clock::time_point>>(local(1, 59));
  {
    // The enclosing block destroys the app before TZ is unset, so the zone does not change under a
    // live core.
    CoreApp c = CoreApp::make([now] { return now->load(); });
    Queue night;
    night.id = "night";
    night.name = "Night";
    night.max_concurrent = 1;
    night.schedule.enabled = true;
    night.schedule.start_time = "02:00";
    const Reply upserted = call(c.app, "upsert_queue", "{\"queue\":" + *json::write_text(night) + "}");
    ASSERT_TRUE(std::holds_alternative<JsonReply>(upserted)) << error_of(upserted);
    EXPECT_EQ(json_of(call(c.app, "next_schedule_runs", "{}")), R"([["main",null],["night","2026-10-16 02:00"]])");
    now->store(local(2, 0));
    // At exactly 02:00 today's start no longer counts as the next one, so the answer moves on by a
    // day.
    EXPECT_EQ(json_of(call(c.app, "next_schedule_runs", "{}")), R"([["main",null],["night","2026-10-17 02:00"]])");
  }
  ::unsetenv("TZ");
  ::tzset();
}

TEST(QueueCommands, UpsertCategoryWithAnEmptyIdListsItUnderANewHexId) {
  CoreApp c = CoreApp::make();
  Category category;
  category.name = "Books";
  category.extensions = {"epub"};
  auto reply = call(c.app, "upsert_category", "{\"category\":" + *json::write_text(category) + "}");
  auto listed = json::read_text<std::vector<Category>>(json_of(reply));
  ASSERT_TRUE(listed.has_value()) << json_of(reply);
  // Looked up by name, because the id is chosen by the command and not known beforehand.
  auto books = std::ranges::find(*listed, std::string("Books"), &Category::name);
  ASSERT_NE(books, listed->end());
  EXPECT_EQ(books->id.size(), 32U);
  // npos means that no character lies outside the lowercase hex digits.
  EXPECT_EQ(books->id.find_first_not_of("0123456789abcdef"), std::string::npos) << books->id;
}

}  // namespace
}  // namespace nuvex::app::commands
