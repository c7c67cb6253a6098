/*
 * Drains the event channel of one crawl, passing the events on to the Core while collecting files
 * and page count, then looks up sizes, saves the results and reports the end. The loop stops at
 * the crawl's finished event or when the channel yields nothing more, and both ways lead through
 * the same closing steps. The Core is reached through a weak pointer, so a run that outlives it
 * drops its events and its save.
 */
#include "nuvex-core/manager/grab/grab_task.hpp"

#include <mutex>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/grab/grab_results.hpp"
#include "nuvex-core/manager/grab/size_lookup.hpp"

namespace nuvex::core::manager::grab {

namespace {

void forward(const std::weak_ptr<core::Core>& weak, const std::string& id, grabber::GrabberEvent event) {
  if (auto core = weak.lock()) core->emit(core::event::Grabber{id, std::move(event)});
}

// Saves the results and removes the entry, only while the entry is this run's own: a run that was
// replaced or deleted meanwhile writes nothing.
void save_if_current(core::Core& core, GrabRun& run, const GrabResults& results) {
  core::detail::CoreMembers& m = core::detail::members(core);
  // Held from the ownership check to the removal of the entry, across the store write. The state
  // mutex is taken inside it, so code that needs both must take them in this order.
  std::lock_guard projects(m.grabber_mutex_);
  const auto own = [&] {
    std::lock_guard lock(m.state_mutex_);
    auto found = m.state_.running_grabbers.find(run.project_id);
    // This compares the flag pointers, not their values: a later run of the same project has a
    // flag object of its own.
    return found != m.state_.running_grabbers.end() && found->second == run.flag;
  };
  if (!own()) return;
  auto value = json::write_value(results);
  if (!value) {
    log::error(kGrabLogTarget, "save grabber project: " + value.error().message());
  } else {
    run.project.results = std::move(*value);
    run.project.updated_at = core.unix_now_ms();
    if (auto saved = m.store_.update_grabber_project(run.project); !saved) {
      log::error(kGrabLogTarget, "save grabber project: " + saved.error().message());
    }
  }
  std::lock_guard lock(m.state_mutex_);
  auto found = m.state_.running_grabbers.find(run.project_id);
  // Checked again because the state mutex was free during the write. The entry goes even when the
  // save failed, so the project does not stay listed as running.
  if (found != m.state_.running_grabbers.end() && found->second == run.flag) m.state_.running_grabbers.erase(found);
}

}  // namespace

void grab_task(const std::weak_ptr<core::Core>& weak, GrabRun run, concurrency::Receiver<grabber::GrabberEvent> events) {
  GrabResults results;
  bool cancelled = false;
  while (auto event = events.recv()) {
    bool last = false;
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, grabber::crawl_event::PageVisited>) {
            results.pages = e.pages;
          } else if constexpr (std::is_same_v<E, grabber::crawl_event::FileFound>) {
            results.files.push_back(e.file);
          } else if constexpr (std::is_same_v<E, grabber::crawl_event::Finished>) {
            cancelled = e.cancelled;
            last = true;
          }
        },
        static_cast<const grabber::GrabberEvent::variant&>(*event));
    // The event is moved from here, so the visit above has to copy out what it needs first.
    forward(weak, run.project_id, std::move(*event));
    if (last) break;
  }
  if (run.fetch_sizes && !results.files.empty()) {
    results.files = fetch_sizes(std::move(results.files), run.start_url, run.user_agent, run.cookies, run.hosts);
  }
  results.running = false;
  if (auto core = weak.lock()) save_if_current(*core, run, results);
  // After a crawl that sent its own finished event this is the second one listeners get, and it
  // follows the save attempt. If the channel ended without one, `cancelled` is still false here.
  forward(weak, run.project_id,
          grabber::crawl_event::Finished{results.pages, static_cast<std::uint32_t>(results.files.size()), cancelled});
}

}  // namespace nuvex::core::manager::grab
