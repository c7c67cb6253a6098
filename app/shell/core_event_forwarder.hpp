#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

#include "app/host/page_events.hpp"
#include "nuvex-base/concurrency/broadcast.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_event.hpp"

// The shell's one consumer of the Core's events: each event is reacted to, then sent to every
// page as the event "core" ({type, payload}).
namespace nuvex::app::shell {

// The shell's own reaction to one event, before the pages see it (core_event_reactions.hpp).
using CoreEventReaction = std::function<void(const core::manager::core::CoreEvent&)>;

// Receives until the channel closes (the Core is gone) or `stop`: `react`, then emit_all("core").
// After falling behind by n: the warning "the windows missed n events; sending them the list
// again" (target VANDU) and one `itemsAdded` of every item of `Core::bootstrap`, without `react`.
// Holds the Core only while it asks for the list, so dropping the Core ends the loop.
void forward_core_events(host::PageEvents& pages, std::weak_ptr<core::manager::core::Core> core,
                         concurrency::BroadcastReceiver<core::manager::core::CoreEvent> events,
                         const CoreEventReaction& react, std::stop_token stop = {});

// `forward_core_events` on a thread of its own ("vandu-events"), subscribed now; dropping the
// forwarder stops the thread and waits for it.
class CoreEventForwarder {
 public:
  CoreEventForwarder(host::PageEvents& pages, const std::shared_ptr<core::manager::core::Core>& core,
                     CoreEventReaction react = {});
  // Whether the loop has ended (the channel closed).
  bool ended() const { return *ended_; }

 private:
  std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(false);
  std::jthread thread_;
};

}  // namespace nuvex::app::shell
