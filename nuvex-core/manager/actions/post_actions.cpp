#include "nuvex-core/manager/actions/post_actions.hpp"

#include <exception>
#include <string>
#include <system_error>
#include <variant>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/actions/shell_command.hpp"

namespace nuvex::core::manager::actions {
namespace {

constexpr std::string_view kTarget = "nuvex_core::manager";

template <typename... F>
struct Overload : F... {
  using F::operator()...;
};

}  // namespace

PostActions::PostActions(PostActionHooks hooks, std::shared_ptr<platform::Power> power,
                         const concurrency::Clock& clock, CommandRunner run_command)
    : hooks_(std::move(hooks)),
      power_(std::move(power)),
      clock_(&clock),
      run_command_(run_command ? std::move(run_command) : CommandRunner(run_shell_command)) {}

PostActions::~PostActions() {
  cancel();
  std::lock_guard lock(threads_mutex_);
  countdowns_.clear();  // each jthread joins
}

void PostActions::run(const store::PostAction& action) {
  std::visit(Overload{
                 [](const store::post::None&) {},
                 [this](const store::post::Exit&) {
                   if (hooks_.exit_requested) hooks_.exit_requested();
                 },
                 [this](const store::post::Sound&) {
                   if (hooks_.play_queue_sound) hooks_.play_queue_sound();
                 },
                 [this](const store::post::Command& command) {
                   if (auto started = run_command_(command.command); !started) {
                     log::warn(kTarget, "post action command failed: " + started.error().message());
                   }
                 },
                 [&](const store::post::Sleep&) { start_countdown(platform::PowerAction::sleep, action); },
                 [&](const store::post::Hibernate&) { start_countdown(platform::PowerAction::hibernate, action); },
                 [&](const store::post::Shutdown&) { start_countdown(platform::PowerAction::shutdown, action); },
                 [&](const store::post::Lock&) { start_countdown(platform::PowerAction::lock, action); },
             },
             static_cast<const store::PostAction::variant&>(action));
}

bool PostActions::cancel() {
  std::optional<std::stop_source> taken;
  {
    std::lock_guard lock(slot_mutex_);
    taken.swap(pending_);
  }
  if (!taken) return false;
  taken->request_stop();
  return true;
}

void PostActions::start_countdown(platform::PowerAction kind, const store::PostAction& action) {
  std::stop_source handle;
  std::optional<std::stop_source> earlier;
  {
    std::lock_guard lock(slot_mutex_);
    earlier = std::exchange(pending_, handle);
  }
  // The countdown still waiting ends: only the newest one can be cancelled, so only it may act.
  if (earlier) earlier->request_stop();
  if (hooks_.pending) hooks_.pending(action, static_cast<std::uint32_t>(kPostActionDelay.count()));

  const auto deadline = clock_->now() + kPostActionDelay;
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(threads_mutex_);
  std::erase_if(countdowns_, [](const Countdown& c) { return c.done->load(); });
  try {
    std::jthread thread([this, kind, deadline, handle, done] {
      try {
        countdown(handle, kind, deadline);
      } catch (const std::exception& e) {
        log::error(kTarget, std::string("post action countdown threw: ") + e.what());
      } catch (...) {
        log::error(kTarget, "post action countdown threw");
      }
      done->store(true);
    });
    countdowns_.push_back(Countdown{std::move(thread), std::move(done)});
  } catch (const std::system_error& e) {
    log::error(kTarget, std::string("post action countdown not started: ") + e.what());
  }
}

void PostActions::countdown(std::stop_source handle, platform::PowerAction action,
                            concurrency::Clock::time_point deadline) {
  const auto cancelled = handle.get_token();
  if (!concurrency::sleep_until(*clock_, deadline, cancelled)) {
    log::info(kTarget, "post action cancelled");
    return;
  }
  {
    // From here on the action goes ahead: a cancel that comes now finds nothing to cancel.
    std::lock_guard lock(slot_mutex_);
    if (cancelled.stop_requested()) {
      log::info(kTarget, "post action cancelled");
      return;
    }
    if (pending_ && *pending_ == handle) pending_.reset();
  }
  if (hooks_.checkpoint_jobs) hooks_.checkpoint_jobs();
  if (auto done = power_->perform(action); !done) log::error(kTarget, "power action failed: " + done.error());
}

}  // namespace nuvex::core::manager::actions
