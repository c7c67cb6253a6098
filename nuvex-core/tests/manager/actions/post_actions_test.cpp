/*
 * Drives PostActions with a hand-moved clock and records each effect in one journal, so that order
 * and timing can be checked without real waiting. Power actions first report a 30-second
 * countdown, then save a checkpoint and ask for the power action, unless they are cancelled. Exit,
 * sound and command act at once. Countdowns run on their own threads, so a test first waits until
 * one is blocked on the clock, then advances it, then waits for the journal or log to show the
 * result.
 */
#include "nuvex-core/manager/actions/post_actions.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::actions {
namespace {

using namespace std::chrono_literals;
using testing::fixtures::eventually;

// Everything the actions did, in order: hooks, commands and power requests.
struct Journal {
  // Hooks on the test thread and countdown threads both add entries while the test reads them.
  // `all` therefore returns a copy made under the lock.
  mutable std::mutex mutex;
  std::vector<std::string> entries;
  void add(std::string entry) {
    std::lock_guard lock(mutex);
    entries.push_back(std::move(entry));
  }
  std::vector<std::string> all() const {
    std::lock_guard lock(mutex);
    return entries;
  }
};

class JournalPower final : public platform::Power {
 public:
  explicit JournalPower(Journal& journal) : journal_(journal) {}
  std::expected<void, std::string> perform(platform::PowerAction action) override {
    // The request is journalled before the failure is returned, so a refused power action still
    // leaves an entry.
    journal_.add("power " + std::string(platform::power_action_name(action)));
    if (fail_) return std::unexpected(std::string("hibernation is off"));
    return {};
  }
  // Set it before `run`; the countdown thread reads it without a lock.
  bool fail_ = false;

 private:
  Journal& journal_;
};

class PostActionsTest : public ::testing::Test {
 protected:
  PostActionsTest()
      : power(std::make_shared<JournalPower>(journal)),
        actions(std::make_unique<PostActions>(
            PostActionHooks{
                [this](const store::PostAction&, std::uint32_t seconds) {
                  journal.add("pending " + std::to_string(seconds));
                },
                [this] { journal.add("exit"); }, [this] { journal.add("sound"); },
                [this] { journal.add("checkpoint"); }},
            power, clock, [this](std::string_view text) -> std::expected<void, platform::ProcessError> {
              journal.add("command " + std::string(text));
              if (text == "unstartable") return std::unexpected(platform::ProcessError{"/bin/sh", ENOENT});
              return {};
            })) {}

  // Ends every countdown thread, so what they did is all in the journal.
  void finish() { actions.reset(); }

  // Declaration order matters: `actions` uses the journal, clock and power, so it is declared last
  // and destroyed first, while its threads can still reach them.
  log::CapturedLog log;
  Journal journal;
  concurrency::ManualClock clock;
  std::shared_ptr<JournalPower> power;
  std::unique_ptr<PostActions> actions;
};

TEST_F(PostActionsTest, AShutdownCancelledWithinTheCountdownDoesNothing) {
  actions->run(store::post::Shutdown{});
  // Without this wait the clock could move before the countdown has begun to wait on it, and the
  // test would depend on thread timing.
  ASSERT_TRUE(clock.wait_blocked(1));
  EXPECT_TRUE(actions->cancel());
  EXPECT_TRUE(eventually([&] { return log.contains("post action cancelled"); }));
  // Moves past the 30 seconds on purpose: a countdown that had survived the cancel would now add
  // "checkpoint" and a power entry.
  clock.advance(31s);
  finish();
  EXPECT_EQ(journal.all(), (std::vector<std::string>{"pending 30"}));
}

TEST_F(PostActionsTest, AShutdownLeftAloneSavesTheJobsFirstThenShutsDown) {
  actions->run(store::post::Shutdown{});
  ASSERT_TRUE(clock.wait_blocked(1));
  // 29 seconds must change nothing, and one more reaches exactly 30, which fixes the length of the
  // countdown from both sides.
  clock.advance(29s);
  EXPECT_EQ(journal.all(), (std::vector<std::string>{"pending 30"}));
  clock.advance(1s);
  ASSERT_TRUE(eventually([&] { return journal.all().size() == 3; }));
  EXPECT_EQ(journal.all(), (std::vector<std::string>{"pending 30", "checkpoint", "power shutdown"}));
  EXPECT_FALSE(actions->cancel()) << "nothing waits any more";
}

TEST_F(PostActionsTest, ACancelWithNothingPendingIsFalse) { EXPECT_FALSE(actions->cancel()); }

TEST_F(PostActionsTest, ExitSoundAndNoneActAtOnceWithoutACountdown) {
  actions->run(store::post::Exit{});
  actions->run(store::post::Sound{});
  actions->run(store::post::None{});
  // The journal is read without waiting, so these hooks must have run by the time `run` returns.
  EXPECT_EQ(journal.all(), (std::vector<std::string>{"exit", "sound"}));
  EXPECT_FALSE(actions->cancel());
}

TEST_F(PostActionsTest, ACommandRunsAsWrittenAndOnlyAFailedStartIsLogged) {
  actions->run(store::post::Command{"notify-send 'all \"done\"' && beep"});
  EXPECT_FALSE(log.contains("post action command failed"));
  actions->run(store::post::Command{"unstartable"});
  // Only the error returned by the command starter is logged; its ENOENT becomes the system's text
  // for that error number. The journal holds both commands, since the entry is added before the
  // start is tried.
  EXPECT_TRUE(log.contains("post action command failed: /bin/sh: No such file or directory"));
  EXPECT_EQ(journal.all(),
            (std::vector<std::string>{"command notify-send 'all \"done\"' && beep", "command unstartable"}));
}

TEST_F(PostActionsTest, AFailingSuspendIsLogged) {
  power->fail_ = true;
  actions->run(store::post::Hibernate{});
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(30s);
  EXPECT_TRUE(eventually([&] { return log.contains("power action failed: hibernation is off"); }));
}

TEST_F(PostActionsTest, ASecondCountdownEndsTheFirstAndCancelReachesIt) {
  actions->run(store::post::Sleep{});
  ASSERT_TRUE(clock.wait_blocked(1));
  actions->run(store::post::Lock{});
  // The first countdown must be seen to end before the next wait; otherwise wait_blocked(1) could
  // be met by the old thread and the clock would move too early for the new one.
  EXPECT_TRUE(eventually([&] { return log.contains("post action cancelled"); }));
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(30s);
  ASSERT_TRUE(eventually([&] { return journal.all().size() == 4; }));
  finish();
  // Both countdowns were announced, but only the second acted: there is one checkpoint and no
  // power entry for sleep.
  EXPECT_EQ(journal.all(), (std::vector<std::string>{"pending 30", "pending 30", "checkpoint", "power lock"}));

  Journal second;
  auto quiet = std::make_shared<JournalPower>(second);
  // This one has no hooks set, and `run` has to cope with that. There is no wait on the clock
  // either, so the cancel must find the newest countdown even if its thread has not reached its
  // wait yet.
  PostActions again({}, quiet, clock);
  again.run(store::post::Sleep{});
  again.run(store::post::Shutdown{});
  EXPECT_TRUE(again.cancel()) << "the newest countdown is the one waiting";
  EXPECT_FALSE(again.cancel());
}

}  // namespace
}  // namespace nuvex::core::manager::actions
