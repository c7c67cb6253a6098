/*
 * Destroys the main window some time after it was hidden and builds it again on request, each on a
 * waiter thread of its own. The generation counter and the reopening flag, both shared through the
 * options, decide whether a waiting release may still go ahead. Stopping refuses new threads and
 * signals the running ones; the destructor then joins them.
 */
#include "app/shell/main_window_release.hpp"

#include "app/shell/log_target.hpp"

#include "app/host/main_thread.hpp"
#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::shell {

MainWindowRelease::MainWindowRelease(MainWindowReleaseOptions options) : options_(std::move(options)) {}

MainWindowRelease::~MainWindowRelease() {
  stop();
  std::vector<Waiter> waiters;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so that the join happens without the mutex; a thread needing it to finish would
    // otherwise never end. The options are still alive at that point.
    waiters.swap(waiters_);
  }
  // The jthreads join as they go.
}

void MainWindowRelease::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  for (auto& waiter : waiters_) waiter.thread.request_stop();
}

void MainWindowRelease::start(std::function<void(std::stop_token)> body) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(mutex_);
  if (stopped_) return;
  // Erasing an entry joins its thread, which has at most thread_ended() left to run.
  std::erase_if(waiters_, [](const Waiter& waiter) { return waiter.done->load(); });
  waiters_.push_back(Waiter{done, std::jthread([this, body = std::move(body), done](std::stop_token stop) {
                              body(stop);
                              *done = true;
                              options_.thread_ended();
                            })});
}

void MainWindowRelease::schedule_main_window_release() {
  // Each call outdates the earlier ones: if this one gets 5 and another hide makes it 6, the first
  // waiter finds 6 instead of 5 and leaves the window alone.
  std::uint64_t generation = options_.flags->generation.fetch_add(1) + 1;
  start([this, generation](std::stop_token stop) { release_hidden_main_window(generation, stop); });
}

void MainWindowRelease::start_reopen() {
  start([this](std::stop_token stop) { reopen_main_window(stop); });
  std::lock_guard lock(mutex_);
  // After a stop, start() may have dropped the body that would have cleared the flag, so it is
  // cleared here.
  if (stopped_) options_.flags->reopening = false;
}

void MainWindowRelease::release_hidden_main_window(std::uint64_t generation, std::stop_token stop) {
  if (!concurrency::sleep_for(*options_.clock, options_.release_delay, stop)) return;
  // One callback on the loop: a show is either wholly before it (the generation moved, or the
  // window is visible) or wholly after it (the window is gone and the show re-creates it).
  host::call_on_main(*options_.host, [this, generation] {
    options_.release_step("generation");
    if (options_.flags->generation.load() != generation || options_.flags->reopening.load()) return;
    auto window = options_.host->window("main");
    if (!window) return;
    options_.release_step("visible");
    auto visible = window->visible();
    // A failed visibility query counts as visible, so the window is kept.
    if (!visible || *visible) return;
    log::info(kWindowsTarget, "closed the hidden main window to free its memory");
    log::flush();  // once per hide: worth finding in the file at once
    options_.release_step("remember");
    // Geometry and state are read from the live window, so both steps must come before destroy().
    options_.remember_geometry(*window);
    options_.save_state(*window);
    options_.release_step("destroy");
    window->destroy();
  });
}

void MainWindowRelease::reopen_main_window(std::stop_token stop) {
  auto fail = [this](const std::string& error) {
    options_.flags->reopening = false;
    log::error(kWindowsTarget, "could not open the main window: " + error);
  };
  // Waits for the old window to go, without sleeping after the last look: 3 polls mean at most 2
  // sleeps. Building goes ahead after that in either case.
  for (int look = 0; look < options_.gone_polls; ++look) {
    if (!options_.host->window("main")) break;
    if (look + 1 == options_.gone_polls) break;
    if (!concurrency::sleep_for(*options_.clock, options_.gone_poll, stop)) {
      options_.flags->reopening = false;
      return;
    }
  }
  if (!options_.build_main) return fail("no window is configured with the label main");
  auto built = options_.build_main();
  if (!built) return fail(built.error());
  std::shared_ptr<host::AppWindow> window = std::move(*built);
  // Cleared as soon as the new window exists, because a release gives up while the flag is set.
  options_.flags->reopening = false;
  log::info(kWindowsTarget, "opened the main window again");
  options_.apply_material(*window);
  options_.restore_geometry(*window);
  if (!concurrency::sleep_for(*options_.clock, options_.show_delay, stop)) return;
  auto visible = window->visible();
  // Shown only if it is known to be still hidden, so a window that is already up does not get the
  // focus again.
  if (visible && !*visible) {
    window->show();
    window->focus();
  }
}

}  // namespace nuvex::app::shell
