/*
 * Works off the shared queue of segment indexes, one segment at a time per worker. An index is
 * popped under the queue's guard, marked in flight in the shared progress, fetched with retries,
 * written to its segment file and then reported as finished. The file is stored before the done
 * flag is set, so a newly set flag stands for a file on disk. A segment given up or stopped is not
 * queued again here; its flag stays clear, which puts it among the pending ones of a later run.
 */
#include "nuvex-engine/media/job/media_queue.hpp"

#include <utility>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-engine/core/job/job_events.hpp"
#include "nuvex-engine/media/job/segment_fetch.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/storage/media_work.hpp"

namespace nuvex::engine::media {

namespace {

using records::EngineError;
using records::EngineErrorKind;

// The next index, none when the queue is empty.
Result<std::optional<std::uint64_t>> take_index(MediaJobShared& shared) {
  // The empty check and the pop share one guarded call, so two workers cannot get the same index
  // or pop from an empty queue.
  return shared.queue.with([](std::deque<std::uint64_t>& q) -> std::optional<std::uint64_t> {
    if (q.empty()) return std::nullopt;
    const std::uint64_t index = q.front();
    q.pop_front();
    return index;
  });
}

core::RetryBackoff make_backoff(const MediaJobShared& shared) {
  return shared.jitter ? core::RetryBackoff(shared.jitter) : core::RetryBackoff();
}

// The worker's end with an error: the segment leaves the in-flight set first.
std::unexpected<EngineError> give_up(MediaJobShared& shared, std::uint64_t index, EngineError error) {
  (void)shared.progress->finish_segment(index, false, 0);
  return std::unexpected(std::move(error));
}

}  // namespace

bool media_retryable(const EngineError& error) {
  if (error.is(EngineErrorKind::Network) || error.is(EngineErrorKind::Timeout)) return true;
  if (const auto* http = error.get<records::engine_error::Http>()) {
    const auto s = http->status;
    // A 503 is tried again, while a 404 ends the worker on its first attempt.
    return s == 408 || s == 425 || s == 429 || (s >= 500 && s <= 599);
  }
  return false;
}

std::expected<void, EngineError> media_queue_task(MediaJobShared& shared, std::stop_token stop) {
  while (!stop.stop_requested()) {
    auto taken = take_index(shared);
    if (!taken) return std::unexpected(taken.error());
    if (!*taken) return {};
    const std::uint64_t index = **taken;
    const PlannedSegment* found = locate_segment(shared.tracks, index);
    if (!found) return std::unexpected(EngineError::internal("segment " + std::to_string(index) + " is not in the plan"));
    const PlannedSegment segment = *found;

    if (auto begun = shared.progress->begin_segment(index); !begun) return std::unexpected(begun.error());
    std::uint32_t retries = 0;
    // The count and the back-off start anew for each segment, so trouble with one does not use up
    // the retries of the next.
    core::RetryBackoff backoff = make_backoff(shared);
    while (true) {
      auto fetched = fetch_media_segment(shared, index, segment, stop);
      if (fetched) {
        const auto path = storage::segment_file_path(shared.work_dir, index);
        if (auto stored = store_segment(*fetched, path); !stored) {
          // A disk error is final at once, even with retries left.
          return give_up(shared, index, EngineError::from_io(stored.error(), fetched->length));
        }
        if (auto finished = shared.progress->finish_segment(index, true, fetched->length); !finished) {
          return std::unexpected(finished.error());
        }
        break;
      }
      // A stop is a normal end for the worker; the job learns from the clear flags that work is
      // left.
      if (fetched.error().stopped) {
        (void)shared.progress->finish_segment(index, false, 0);
        return {};
      }
      EngineError error = std::move(fetched.error().error);
      // With a limit of 3 a segment gets up to four attempts: the check passes with retries at 0,
      // 1 and 2 and gives up at 3.
      if (!media_retryable(error) || retries >= shared.retry_limit) return give_up(shared, index, std::move(error));
      ++retries;
      const auto delay = backoff.next_delay();
      if (shared.job) {
        shared.job->emit(core::job_event::Retrying{records::short_text(error), delay, retries, shared.retry_limit});
      }
      if (!concurrency::sleep_for(*shared.clock, delay, stop)) {
        (void)shared.progress->finish_segment(index, false, 0);
        return {};
      }
    }
  }
  return {};
}

}  // namespace nuvex::engine::media
