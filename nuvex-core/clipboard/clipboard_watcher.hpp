#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "nuvex-base/platform/clipboard_source.hpp"
#include "nuvex-core/manager/core/core_options.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::clipboard {

// The wait between two looks at the clipboard; it returns early once a stop is requested.
using ClipboardPause = std::function<void(std::stop_token stop)>;

// 700 ms, cut short by a stop request (the thread sleeps in between: nothing wakes it sooner).
void pause_between_polls(std::stop_token stop);

// What a watcher reads and whom it tells. It holds the Core only weakly: once the Core is gone,
// changes are still read and remembered but nothing is reported.
struct ClipboardWatch {
  std::shared_ptr<platform::ClipboardSource> source;
  std::weak_ptr<manager::core::Core> settings_from;
  std::weak_ptr<manager::core::Core> events_to;
  ClipboardPause pause = pause_between_polls;
};

// The watcher's body: what is on the clipboard at its start is never reported; afterwards each
// new text holding download links is emitted as `clipboardUrls` while `clipboard.monitor` is on.
// Content marked with an exclusion format is never read. Ends once a stop is requested. Logs
// nothing (the text is the user's).
void clipboard_watch_loop(ClipboardWatch watch, std::stop_token stop);

// Starts the loop on the thread "nuvex-clipboard" and returns its stop. Error: "spawn
// clipboard thread: <the system's error>".
std::expected<manager::core::ClipboardStop, std::string> spawn_clipboard_watcher(ClipboardWatch watch);

}  // namespace nuvex::core::clipboard
