/*
 * Polls the clipboard from a detached thread and emits an event with the links found in new text.
 * Each round waits, compares the sequence number, checks for excluded content, reads the text and
 * compares it with the last one remembered. That text is updated even while monitoring is off, so
 * switching it on later does not report what was already there. Settings are read afresh for each
 * change of text.
 */
#include "nuvex-core/clipboard/clipboard_watcher.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-core/clipboard/clipboard_links.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/log_target.hpp"

namespace nuvex::core::clipboard {

namespace {

constexpr auto kPollPeriod = std::chrono::milliseconds(700);

// The extensions to look for, or none when monitoring is off or the Core is gone.
std::optional<std::vector<std::string>> watched_extensions(const std::weak_ptr<manager::core::Core>& from) {
  // The strong reference lasts only for this call, so the watcher does not keep the Core alive
  // between polls.
  const auto core = from.lock();
  if (!core) return std::nullopt;
  const settings::Settings current = core->settings();
  if (!current.clipboard.monitor) return std::nullopt;
  return current.capture.extensions;
}

}  // namespace

void pause_between_polls(std::stop_token stop) {
  concurrency::sleep_for(concurrency::steady_clock(), kPollPeriod, std::move(stop));
}

void clipboard_watch_loop(ClipboardWatch watch, std::stop_token stop) {
  platform::ClipboardSource& source = *watch.source;
  std::string last_text = source.read_text().value_or(std::string());
  std::uint32_t last_sequence = source.sequence();
  while (!stop.stop_requested()) {
    watch.pause(stop);
    if (stop.stop_requested()) break;
    const std::uint32_t sequence = source.sequence();
    // A sequence of 0 never counts as unchanged; the text is then read and compared at each poll.
    if (sequence != 0 && sequence == last_sequence) continue;
    if (platform::clipboard_excluded(source)) {
      // Lets the next poll skip the same excluded content by its sequence, while `last_text` stays
      // as it was.
      last_sequence = sequence;
      continue;
    }
    std::optional<std::string> text = source.read_text();
    if (!text) continue;  // tried again at the next poll
    if (*text != last_text) {
      last_text = std::move(*text);
      if (auto extensions = watched_extensions(watch.settings_from)) {
        std::vector<std::string> links = clipboard_links(last_text, *extensions);
        if (auto core = watch.events_to.lock(); core && !links.empty()) {
          core->emit(manager::core::event::ClipboardUrls{std::move(links)});
        }
      }
    }
    last_sequence = sequence;
  }
}

std::expected<manager::core::ClipboardStop, std::string> spawn_clipboard_watcher(ClipboardWatch watch) {
  // The thread receives only a token, and the caller keeps the source through which a stop is
  // requested.
  auto stop = std::make_shared<std::stop_source>();
  auto started = concurrency::spawn_detached("nuvex-clipboard", manager::core::kLogTarget,
                                             [watch = std::move(watch), token = stop->get_token()]() mutable {
                                               clipboard_watch_loop(std::move(watch), token);
                                             });
  if (!started) return std::unexpected("spawn clipboard thread: " + started.error().message);
  return stop;
}

}  // namespace nuvex::core::clipboard
