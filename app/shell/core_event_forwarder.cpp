/*
 * Carries the Core's events to the pages from one thread: each is received, given to the shell's
 * reaction, written as JSON and sent to all pages. When the receiver has fallen behind, the full
 * item list replaces what was lost.
 */
#include "app/shell/core_event_forwarder.hpp"

#include <pthread.h>

#include "app/shell/log_target.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/settings/secrets.hpp"

#include <stop_token>

namespace nuvex::app::shell {

namespace mc = core::manager::core;

namespace {

constexpr std::string_view kCoreEvent = "core";

void emit_event(host::PageEvents& pages, const mc::CoreEvent& event) {
  // The settings go to the pages with their secrets shown as set or not, never in clear.
  const auto* changed = std::get_if<mc::event::SettingsChanged>(&event);
  // The masked settings go into a new event; the received one is left as it was.
  auto text = changed ? json::write_text(mc::CoreEvent(mc::event::SettingsChanged{core::settings::shown_to_pages(changed->settings)}))
                      : json::write_text(event);
  if (!text) {
    log::warn(kLogTarget, "an event could not be written for the windows",
              {{"type", std::string(mc::event_type(event))}, {"error", text.error().message()}});
    // Only this event is dropped; the loop goes on with the next.
    return;
  }
  pages.emit_all(std::string(kCoreEvent), std::move(*text));
}

}  // namespace

void forward_core_events(host::PageEvents& pages, std::weak_ptr<mc::Core> core,
                         concurrency::BroadcastReceiver<mc::CoreEvent> events, const CoreEventReaction& react,
                         std::stop_token stop) {
  for (;;) {
    auto next = events.recv(stop);
    if (next) {
      if (react) react(*next);
      emit_event(pages, *next);
      continue;
    }
    if (next.error().error != concurrency::WaitError::lagged) return;  // closed, or stopped
    log::warn(kLogTarget,
              "the windows missed " + std::to_string(next.error().lost) + " events; sending them the list again");
    auto held = core.lock();
    if (!held) return;
    mc::event::ItemsAdded all{held->bootstrap().items};
    // Let go before the sending, so that a slow send does not keep the Core alive.
    held.reset();
    emit_event(pages, mc::CoreEvent(std::move(all)));
  }
}

// The capture list subscribes on the constructing thread, so events sent before the new thread
// runs are not missed. `pages` is held by reference and must outlive the forwarder. `ended_` is
// declared before `thread_`, so it exists when the thread copies it.
CoreEventForwarder::CoreEventForwarder(host::PageEvents& pages, const std::shared_ptr<mc::Core>& core,
                                       CoreEventReaction react)
    : thread_([&pages, weak = std::weak_ptr<mc::Core>(core), events = core->subscribe_from_start(), react = std::move(react),
               ended = ended_](std::stop_token stop) mutable {
        pthread_setname_np(pthread_self(), "vandu-events");
        forward_core_events(pages, std::move(weak), std::move(events), react, stop);
        *ended = true;
      }) {}

}  // namespace nuvex::app::shell
