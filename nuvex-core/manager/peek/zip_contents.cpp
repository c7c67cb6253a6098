/*
 * Gives the pages a capture's ZIP contents, listing the archive when no listing is kept with the
 * capture yet. zip_contents asks capture_zip_listing first and otherwise calls
 * list_capture_zip_in_time, which runs the blocking listing on the calling thread while a second
 * thread watches the deadline. One stop source joins both reasons to give up, the deadline and the
 * end of the capture.
 */
#include <atomic>
#include <chrono>
#include <optional>
#include <stop_token>
#include <utility>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/peek/log_target.hpp"
#include "nuvex-core/manager/peek/zip_contents.hpp"
#include "nuvex-core/manager/peek/zip_listing.hpp"

namespace nuvex::core::manager::core {

using peek::PeekError;
using peek::ZipListing;

// Two outcomes need telling apart: an error means that the capture is gone, a null pointer in a
// successful result that it has no listing yet.
std::expected<std::shared_ptr<const ZipListing>, PeekError> Core::capture_zip_listing(std::string_view id) const {
  std::shared_ptr<const ZipListing> kept;
  const bool held =
      capture().change_capture_entry(id, [&](const capture::CaptureEntry& entry) { kept = entry.zip_listing; });
  if (!held) return std::unexpected(PeekError::cancelled);
  return kept;
}

std::expected<std::vector<ZipEntryView>, PeekError> Core::zip_contents(std::string_view id) {
  auto kept = capture_zip_listing(id);
  if (!kept) return std::unexpected(kept.error());
  if (*kept) return peek::zip_entry_views(**kept);
  auto listed = peek::list_capture_zip_in_time(*this, id);
  if (!listed) return std::unexpected(listed.error());
  return peek::zip_entry_views(**listed);
}

}  // namespace nuvex::core::manager::core

namespace nuvex::core::manager::peek {

std::expected<std::shared_ptr<const ZipListing>, PeekError> list_capture_zip_in_time(core::Core& core,
                                                                                     std::string_view id,
                                                                                     std::chrono::nanoseconds deadline) {
  // The reads stop at the deadline and when the capture leaves the table.
  std::optional<capture::CaptureStopSource> capture_stop;
  if (!core.capture().change_capture_entry(id, [&](const capture::CaptureEntry& entry) { capture_stop = entry.zip_stop; })) {
    return std::unexpected(PeekError::cancelled);
  }
  std::stop_source stop;
  // If the capture has already been stopped, the callback runs right here and the listing starts
  // with its stop requested.
  std::stop_callback on_capture_end(capture_stop->token(), [&stop] { stop.request_stop(); });
  std::atomic<bool> timed_out{false};
  const concurrency::Clock& clock = core.clock();
  const auto until = clock.now() + std::chrono::duration_cast<concurrency::Clock::duration>(deadline);
  auto watcher = concurrency::spawn_scoped("zip listing deadline", kLogTarget, [&](std::stop_token own) {
    // True means that the deadline was reached; a sleep ended by the watcher's own stop leaves
    // both the flag and the reads alone.
    if (concurrency::sleep_until(clock, until, own)) {
      timed_out.store(true);
      stop.request_stop();
    }
  });
  if (!watcher) {
    log::error(kLogTarget, "ZIP listing not started", {{"error", watcher.error().message}});
    return std::unexpected(PeekError::server);
  }
  auto listed = list_capture_zip(core, id, stop.get_token());
  // The watcher uses local variables by reference, so it must have ended before this function
  // returns. Waiting also settles `timed_out` before it is read.
  watcher->request_stop();
  (void)watcher->wait();
  // Tested before `listed`, because the reads stopped by the deadline would otherwise come back as
  // `cancelled`. A listing that finishes just as the time runs out is dropped too.
  if (timed_out.load()) return std::unexpected(PeekError::network);
  if (!listed) return std::unexpected(listed.error());

  // The first listing kept stays; a capture gone meanwhile drops this one.
  std::shared_ptr<const ZipListing> used;
  const bool held = core.capture().change_capture_entry(id, [&](capture::CaptureEntry& entry) {
    // Two callers may list the same archive at once. The one that finishes second finds a listing
    // here and returns that one, so both share the same entries and remote file.
    if (!entry.zip_listing) entry.zip_listing = *listed;
    used = entry.zip_listing;
  });
  if (!held) return std::unexpected(PeekError::cancelled);
  return used;
}

}  // namespace nuvex::core::manager::peek
