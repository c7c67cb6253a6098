#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-core/grabber/grabber_event.hpp"
#include "nuvex-core/store/rows.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::manager::grab {

inline constexpr std::string_view kGrabLogTarget = "nuvex_core::manager::grab";

// What the grab task of one run holds beside its channel.
struct GrabRun {
  std::string project_id;
  std::string start_url;
  std::string user_agent;
  std::string cookies;
  bool fetch_sizes = true;
  store::GrabberProject project;  // as written at the start
  std::shared_ptr<std::atomic<bool>> flag;  // this run's stop flag
  std::vector<std::string> hosts;  // the grabber's host list (CoreOptions::grabber_hosts)
};

// Forwards every crawl event as the core event `grabber` and keeps the found files and the page
// count; after the crawl's `finished` runs the size lookups, then, while the project's
// running-grabbers entry is still this run's, saves the results over its row (a deleted row
// stays deleted) and removes the entry; last sends its own `finished` with the crawl's
// `cancelled`. Holds the Core only while it emits or saves.
void grab_task(const std::weak_ptr<core::Core>& core, GrabRun run, concurrency::Receiver<grabber::GrabberEvent> events);

}  // namespace nuvex::core::manager::grab
