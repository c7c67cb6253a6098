/*
 * Holds the services behind shared pointers that one mutex guards. A getter copies the pointer out
 * under the lock, so a setter can swap in another object while a caller still uses the old one,
 * which lives until its last holder lets go.
 */
#include "app/commands/system/system_state.hpp"

#include "nuvex-base/platform/environment.hpp"

namespace nuvex::app::commands::system {

SystemState::SystemState()
    : profiler_(std::make_shared<platform::SystemProfiler>()),
      autostart_(std::make_shared<const platform::Autostart>(
          platform::Autostart::for_user(platform::ProcessEnvironment()))) {}

platform::SystemProfile SystemState::profile() {
  std::shared_ptr<platform::SystemProfiler> profiler;
  {
    // The lock covers the copy alone: a slow read then holds up no other getter or setter.
    std::lock_guard lock(mutex_);
    profiler = profiler_;
  }
  return profiler->read();
}

std::shared_ptr<Desktop> SystemState::desktop() const {
  std::lock_guard lock(mutex_);
  return desktop_;
}

void SystemState::set_desktop(std::shared_ptr<Desktop> desktop) {
  std::lock_guard lock(mutex_);
  desktop_ = std::move(desktop);
}

std::shared_ptr<const platform::Autostart> SystemState::autostart() const {
  std::lock_guard lock(mutex_);
  return autostart_;
}

void SystemState::set_autostart(platform::Autostart autostart) {
  // Built before the lock is taken, to keep the locked part to a pointer swap.
  auto made = std::make_shared<const platform::Autostart>(std::move(autostart));
  std::lock_guard lock(mutex_);
  autostart_ = std::move(made);
}

void SystemState::set_profile_sources(platform::SystemProfileSources sources) {
  auto made = std::make_shared<platform::SystemProfiler>(std::move(sources));
  std::lock_guard lock(mutex_);
  profiler_ = std::move(made);
}

}  // namespace nuvex::app::commands::system
