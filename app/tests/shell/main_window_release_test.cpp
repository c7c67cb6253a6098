/*
 * Takes the main window through hide, release and re-open: a hidden window is destroyed after a
 * delay to free its memory, and the next show builds it again at its old place. Lifecycle joins
 * the window manager, the release and the remembered geometry through callbacks and one shared set
 * of flags. Most tests move a manual clock by hand: they wait until a worker thread sleeps on it,
 * advance it, and wait for the thread to end before they look at the window. The last test runs on
 * a real loop thread instead and races a show against the release.
 */
#include "app/shell/main_window_release.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/host/recording_window_host.hpp"
#include "app/shell/main_window_geometry.hpp"
#include "app/shell/window_kind.hpp"
#include "app/shell/window_manager.hpp"
#include "app/tests/shell/support/fakes.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/log/memory_sink.hpp"

namespace nuvex::app::shell {
namespace {

using namespace std::chrono_literals;
using host::RecordingWindow;

// Real time, not the manual clock: how long a wait may take before the test fails instead of
// hanging.
constexpr auto kBound = 30s;

// Counts lines, not occurrences: a line that holds the text twice still adds one.
std::size_t count_lines(const log::CapturedLog& log, std::string_view text) {
  std::size_t n = 0;
  for (const auto& line : const_cast<log::CapturedLog&>(log).sink().lines()) n += line.find(text) != std::string::npos;
  return n;
}

// A host whose event loop is a thread of its own, so that work posted from other threads is
// ordered as on the real loop.
class LoopThreadHost final : public host::AppHost {
 public:
  LoopThreadHost() : loop_([this](std::stop_token stop) { run(stop); }) {}
  ~LoopThreadHost() override {
    loop_.request_stop();
    cv_.notify_all();
  }
  bool on_main() const override { return std::this_thread::get_id() == loop_.get_id(); }
  void run_on_main(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    cv_.notify_all();
  }
  std::shared_ptr<host::AppWindow> window(std::string_view label) override { return windows.window(label); }
  std::vector<std::string> window_labels() override { return windows.window_labels(); }
  std::expected<std::shared_ptr<host::AppWindow>, std::string> build_window(const host::WindowBuild& build) override {
    return windows.build_window(build);
  }
  void exit(int) override {}

  host::RecordingWindowHost windows;

 private:
  // Runs one piece of work at a time, in the order of posting. A stop ends the loop even when the
  // queue is not empty, and what is left there is not run.
  void run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (true) {
      cv_.wait(lock, stop, [&] { return !queue_.empty(); });
      if (stop.stop_requested()) return;
      auto work = std::move(queue_.front());
      queue_.pop_front();
      // Unlocked while the work runs, because the work may call run_on_main, which takes the same
      // mutex and would deadlock.
      lock.unlock();
      work();
      lock.lock();
    }
  }
  std::mutex mutex_;
  std::condition_variable_any cv_;
  std::deque<std::function<void()>> queue_;
  // Has to stay the last member. The thread starts during construction and uses the mutex, the
  // condition and the queue at once, and on destruction it is joined before they go.
  std::jthread loop_;
};

// The main window's life over a host, the window manager and the release, on a manual clock.
template <typename Host>
struct Lifecycle {
  explicit Lifecycle(concurrency::Clock::duration release_delay = kMainWindowReleaseDelay,
                     concurrency::Clock::duration show_delay = kWindowShowDelay)
      : release(options(release_delay, show_delay)) {}

  // Runs while release is being built, so what it uses at that moment must be declared before
  // release. The callbacks run later and may reach the whole object.
  MainWindowReleaseOptions options(concurrency::Clock::duration release_delay, concurrency::Clock::duration show_delay) {
    MainWindowReleaseOptions o;
    o.host = &host;
    o.flags = &manager.main_flags();
    o.clock = &clock;
    o.release_delay = release_delay;
    o.show_delay = show_delay;
    o.build_main = [this]() -> std::expected<std::shared_ptr<host::AppWindow>, std::string> {
      // Counts attempts, failed ones included. The exchange below makes fail_build good for a
      // single failure, so the attempt after it succeeds.
      ++builds;
      if (fail_build.exchange(false)) return std::unexpected(std::string("no display"));
      return std::shared_ptr<host::AppWindow>(add_main());
    };
    o.remember_geometry = [this](host::AppWindow& w) { place.remember_main_window_geometry(w); };
    o.restore_geometry = [this](host::AppWindow& w) { place.restore_main_window_geometry(w); };
    // Reports the points a release passes, which lets a test act between two of them. Tests that
    // set no on_step ignore them.
    o.release_step = [this](std::string_view step) {
      if (on_step) on_step(step);
    };
    // Release threads and re-open threads both end here, so ended is a running total over the
    // whole life and tests wait for 1, then 2.
    o.thread_ended = [this] {
      std::lock_guard lock(mutex);
      ++ended;
      changed.notify_all();
    };
    return o;
  }

  std::shared_ptr<RecordingWindow> add_main() {
    return host.windows.add(host::WindowBuild{"main", "main", "/", window_kind_look("main")});
  }
  // Null when there is no main window, which tests use to see that one is gone or was not built.
  std::shared_ptr<RecordingWindow> main() { return host.windows.recorded("main"); }
  void hide_and_release() {
    main()->hide();
    release.schedule_main_window_release();
  }
  // Waits until `n` threads have ended in all.
  bool wait_ended(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kBound, [&] { return ended >= n; });
  }
  // Waits until n threads sleep on the manual clock. It has to come before an advance: a thread
  // that starts its sleep after the clock has moved may count its delay from the later time and
  // not wake.
  bool sleeping(std::size_t n) { return clock.wait_blocked(n, std::chrono::duration_cast<std::chrono::milliseconds>(kBound)); }

  concurrency::ManualClock clock;
  Host host;
  std::mutex mutex;
  std::condition_variable changed;
  int ended = 0;
  std::atomic<int> builds{0};
  std::atomic<int> reopens{0};
  std::atomic<bool> fail_build{false};
  std::function<void(std::string_view)> on_step;
  MainWindowPlace place{nullptr, [] { return std::vector<host::Monitor>{{{0, 0, 1920, 1040}, 1.0}}; }};
  // Here reopens counts the requests, while builds counts the attempts that follow from them. The
  // lambda may name release, declared further down, because it is called once the whole object
  // exists.
  WindowManager manager{WindowManagerOptions{.host = &host, .main = &host, .clock = &clock, .reopen_main_window = [this] {
                                               ++reopens;
                                               release.start_reopen();
                                             }}};
  // Stands after the host, the flags and the clock that its options point at, so they exist when
  // it is built and outlive it.
  MainWindowRelease release;
  log::CapturedLog log;
};

using FakeLifecycle = Lifecycle<testing::FakeHost>;

TEST(MainWindowRelease, AShowWithinTheDelayKeepsTheWindow) {
  FakeLifecycle life;
  auto window = life.add_main();
  window->show();
  life.hide_and_release();
  ASSERT_TRUE(life.sleeping(1));
  life.manager.show_main_window();
  life.clock.advance(kMainWindowReleaseDelay);
  ASSERT_TRUE(life.wait_ended(1));
  EXPECT_FALSE(window->gone());
  EXPECT_TRUE(window->state().visible);
  EXPECT_FALSE(life.log.contains("closed the hidden main window"));
}

TEST(MainWindowRelease, AHiddenWindowGoesOnceAfterTheDelay) {
  FakeLifecycle life;
  auto window = life.add_main();
  window->set_state([](RecordingWindow::State& s) { s.position = {100, 80}, s.size = {1000, 700}; });
  life.hide_and_release();
  ASSERT_TRUE(life.sleeping(1));
  // One millisecond short of the delay the window must still be there; the next one completes it.
  life.clock.advance(kMainWindowReleaseDelay - 1ms);
  EXPECT_FALSE(window->gone());
  life.clock.advance(1ms);
  ASSERT_TRUE(life.wait_ended(1));
  EXPECT_TRUE(window->gone());
  EXPECT_EQ(window->count("destroy"), 1u);
  EXPECT_EQ(count_lines(life.log, "closed the hidden main window to free its memory"), 1u);
  // The geometry is taken before the destroy, while the window can still be asked for it.
  EXPECT_EQ(life.place.remembered(), (MainWindowGeometry{100, 80, 1000, 700}));
}

TEST(MainWindowRelease, OnlyTheLastOfTwoReleasesActs) {
  FakeLifecycle life;
  auto window = life.add_main();
  life.hide_and_release();
  ASSERT_TRUE(life.sleeping(1));
  life.clock.advance(30s);
  life.manager.show_main_window();
  life.hide_and_release();
  // Counted from the start: first hide at 0 s, show and second hide at 30 s, first wait over at 60
  // s, second at 90 s. Two sleepers here prove that the show did not cancel the first wait, so the
  // generation has to tell the two apart.
  ASSERT_TRUE(life.sleeping(2));
  life.clock.advance(30s);  // the first one's minute is over: it finds a newer generation
  ASSERT_TRUE(life.wait_ended(1));
  EXPECT_FALSE(window->gone());
  ASSERT_TRUE(life.sleeping(1));
  life.clock.advance(30s);
  ASSERT_TRUE(life.wait_ended(2));
  EXPECT_TRUE(window->gone());
  EXPECT_EQ(window->count("destroy"), 1u);
}

TEST(MainWindowRelease, AReleaseDuringAReopenDoesNothing) {
  FakeLifecycle life;
  auto window = life.add_main();
  life.hide_and_release();
  ASSERT_TRUE(life.sleeping(1));
  // Set by hand to stand for a re-open under way. The window is hidden and its delay runs out, yet
  // it must stay.
  life.manager.main_flags().reopening = true;
  life.clock.advance(kMainWindowReleaseDelay);
  ASSERT_TRUE(life.wait_ended(1));
  EXPECT_FALSE(window->gone());
}

TEST(MainWindowRelease, AVisibleWindowOrOneThatStoppedAnsweringStays) {
  for (bool fail_queries : {false, true}) {
    FakeLifecycle life;
    auto window = life.add_main();
    life.hide_and_release();
    // In the first round the window is visible and answers. In the second it is hidden but its
    // state cannot be read, and an unknown state must count as a reason to keep it.
    window->set_state([&](RecordingWindow::State& s) { s.visible = !fail_queries, s.fail_queries = fail_queries; });
    ASSERT_TRUE(life.sleeping(1));
    life.clock.advance(kMainWindowReleaseDelay);
    ASSERT_TRUE(life.wait_ended(1));
    EXPECT_FALSE(window->gone()) << fail_queries;
  }
}

TEST(MainWindowRelease, AShowAfterTheReleaseReopensOnceAtTheRememberedPlace) {
  FakeLifecycle life;
  auto old = life.add_main();
  old->set_state([](RecordingWindow::State& s) { s.position = {200, 150}, s.size = {900, 600}; });
  life.hide_and_release();
  ASSERT_TRUE(life.sleeping(1));
  life.clock.advance(kMainWindowReleaseDelay);
  ASSERT_TRUE(life.wait_ended(1));
  ASSERT_TRUE(old->gone());

  life.manager.show_main_window();
  // This second show must not lead to another re-open, whether or not the new window is up by now.
  life.manager.show_main_window();
  ASSERT_TRUE(life.sleeping(1));  // the new window's show check
  EXPECT_EQ(life.builds.load(), 1);
  EXPECT_EQ(life.reopens.load(), 1);
  EXPECT_TRUE(life.log.contains("opened the main window again"));
  auto again = life.main();
  ASSERT_TRUE(again);
  // The fit changes nothing here: 900 by 600 at 200, 150 lies inside the 1920 by 1040 work area,
  // and the scale is 1.0.
  EXPECT_EQ(again->state().position, (host::PhysicalPosition{200, 150}));
  EXPECT_EQ(again->state().size, (host::LogicalSize{900, 600}));
  EXPECT_FALSE(life.place.remembered()) << "taken once";
  EXPECT_FALSE(life.manager.main_flags().reopening.load());
  life.clock.advance(kWindowShowDelay);
  ASSERT_TRUE(life.wait_ended(2));
  EXPECT_TRUE(again->state().visible) << "shown by force when the page did not show it";
}

TEST(MainWindowRelease, AFailedBuildIsLoggedAndTheNextShowTriesAgain) {
  FakeLifecycle life;
  life.fail_build = true;
  life.manager.show_main_window();
  // The thread ends without the clock being moved, as a failed build leaves no window for a show
  // check to wait on.
  ASSERT_TRUE(life.wait_ended(1));
  EXPECT_TRUE(life.log.contains("could not open the main window: no display"));
  EXPECT_FALSE(life.manager.main_flags().reopening.load());
  EXPECT_FALSE(life.main());
  life.manager.show_main_window();
  // This sleep is the show check, which follows a successful build, so the count and the window
  // below are settled.
  ASSERT_TRUE(life.sleeping(1));
  EXPECT_EQ(life.builds.load(), 2);
  EXPECT_TRUE(life.main());
}

TEST(MainWindowRelease, AMaximisedWindowReleasedStoresNoGeometry) {
  for (auto edit : {+[](RecordingWindow::State& s) { s.maximized = true; },
                    +[](RecordingWindow::State& s) { s.fullscreen = true; }}) {
    FakeLifecycle life;
    auto window = life.add_main();
    window->set_state(edit);
    life.hide_and_release();
    ASSERT_TRUE(life.sleeping(1));
    life.clock.advance(kMainWindowReleaseDelay);
    ASSERT_TRUE(life.wait_ended(1));
    // The window still goes, but nothing is remembered, so its screen-filling size cannot become
    // the normal size of the next one.
    EXPECT_TRUE(window->gone());
    EXPECT_FALSE(life.place.remembered());
  }
}

TEST(MainWindowRelease, TheOldWindowIsAwaitedBeforeTheBuild) {
  FakeLifecycle life;
  auto old = life.add_main();
  life.manager.main_flags().reopening = true;
  // Starts a re-open while the old window still holds the label main. The first sleep is the poll
  // for its end, hence no build yet; one poll interval after the destroy the build goes ahead.
  life.release.start_reopen();
  ASSERT_TRUE(life.sleeping(1));
  EXPECT_EQ(life.builds.load(), 0);
  old->destroy();
  life.clock.advance(kMainWindowGonePoll);
  ASSERT_TRUE(life.sleeping(1));  // built; now the show check
  EXPECT_EQ(life.builds.load(), 1);
}

TEST(MainWindowRelease, QuittingEndsTheWaitsAtOnce) {
  FakeLifecycle life;
  auto window = life.add_main();
  life.hide_and_release();
  ASSERT_TRUE(life.sleeping(1));
  // The clock is not moved, so stop itself has to wake the sleeper, which then ends and leaves the
  // window alone.
  life.release.stop();
  ASSERT_TRUE(life.wait_ended(1));
  EXPECT_FALSE(window->gone());
  life.release.schedule_main_window_release();  // after the stop: nothing starts
  EXPECT_EQ(life.clock.blocked(), 0u);
}

// A show that comes while the release runs is either wholly before its look at the window (the
// window stays) or wholly after its destroy (a re-open starts): never a shown window destroyed.
TEST(MainWindowRelease, AShowRacingTheReleaseNeverLosesTheWindow) {
  // Nobody advances the clock in this test, so the delays are zero; otherwise the show check of a
  // re-open would sleep until the bound ran out.
  Lifecycle<LoopThreadHost> life(0s, 0s);
  const std::string_view steps[] = {"generation", "visible", "remember", "destroy"};
  std::jthread show;
  int round = 0;
  // Round n starts the show at step n % 4, so round 5 does it at visible, and 1000 rounds aim 250
  // shows at each step. The show gets its own thread and is not waited for here, so it can overlap
  // the rest of the release.
  life.on_step = [&](std::string_view step) {
    if (step == steps[round % 4]) show = std::jthread([&] { life.manager.show_main_window(); });
  };
  life.add_main();
  int threads = 0;
  for (; round < 1000; ++round) {
    if (!life.main()) life.add_main();
    life.main()->hide();
    int reopens_before = life.reopens.load();
    // fetch_add returns the old value, so adding 1 gives the generation just set. The release is
    // called directly with it, as the newest one, without a scheduled wait before it.
    std::uint64_t generation = life.manager.main_flags().generation.fetch_add(1) + 1;
    life.release.release_hidden_main_window(generation, {});
    // Joined before reopens is read, as the show may still add to it. A round in which the chosen
    // step was not reached starts no show, hence the joinable check.
    if (show.joinable()) show.join();
    // The sum of all re-opens so far, to match the running total in ended. Waiting for it keeps a
    // re-open from running on into the next round.
    threads += life.reopens.load() - reopens_before;
    ASSERT_TRUE(life.wait_ended(threads)) << round;
    bool reopened = life.reopens.load() > reopens_before;
    auto main = life.main();
    // Either the show came first and the window is visible, or the destroy did and a re-open was
    // asked for. In both cases a main window must exist by now, which the next check adds.
    ASSERT_TRUE((main && main->state().visible) || reopened) << "round " << round;
    ASSERT_TRUE(main) << "round " << round << ": the re-open built the window";
  }
}

}  // namespace
}  // namespace nuvex::app::shell
