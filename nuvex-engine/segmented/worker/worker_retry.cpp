/*
 * Decides how a worker goes on after a failed request: it ends with an outcome, or waits and
 * returns none for another attempt. The checks that end the worker come first, then the retry
 * count, then a restart from zero where the source cannot resume, and last the wait. Each path
 * that returns an outcome releases the claim before it does so.
 */
#include <algorithm>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/segmented/detail/saturating_time.hpp"
#include "nuvex-engine/segmented/worker/detail/worker_run.hpp"

// The retry decision of a segment worker after a failed request.
namespace nuvex::engine::segmented::detail {
namespace {

constexpr std::chrono::seconds kLongestRetryWait{60};

bool is_busy_status(const records::EngineError& error) {
  const auto* http = error.get<records::engine_error::Http>();
  return http && (http->status == 429 || http->status == 503);
}

}  // namespace

std::optional<WorkerOutcome> WorkerRun::retry_after_failure(const FetchFailure& failure) {
  const records::EngineError& error = failure.error;
  // Set before any return below, so the busy mark reaches the shared record even when this worker
  // ends here.
  if (is_busy_status(error)) t_.server_busy.store(true);

  if (failure.source_unavailable) {
    deactivate();
    // Taken before release_claim, so it tells whether a relay worker still held a range at this
    // point.
    const bool handed_back = is_relay() && claim_.has_value();
    release_claim(false);
    return worker_outcome::NoWork{handed_back};
  }
  switch (failure.retry_class) {
    case RetryClass::Permanent:
      release_claim(false);
      return worker_outcome::Failed{error};
    case RetryClass::Throttled:
    case RetryClass::Transport: {
      const bool limit = failure.retry_class == RetryClass::Throttled;
      // Stops at the maximum, as wrapping to 0 would make a long row of failures look like none.
      if (!limit && connection_failures_ != std::numeric_limits<std::uint32_t>::max()) ++connection_failures_;
      // The worker's own active slot does not count: with one active connection that is its own, 1
      // > 1 is false and the last connection is not given up.
      const bool others_open = t_.active.load() > (slot_active_ ? 1u : 0u);
      // A limit reply is enough by itself; transport failures need a second one and a worker that
      // has not progressed.
      if ((limit || (connection_failures_ >= 2 && !has_progressed_)) && others_open) {
        deactivate();
        release_claim(false);
        return worker_outcome::ConnectionLimited{failure.retry_after};
      }
      if (!records::is_retryable_error(error)) {
        release_claim(false);
        return worker_outcome::Failed{error};
      }
      break;
    }
    case RetryClass::MayMend:
      break;
  }

  deactivate();
  const bool restarts = t_.job && !t_.job->is_resumable() && position_ != 0;
  // Kept in a local because the flag is cleared below, while the choice of delay still needs it.
  const bool progressed = progress_since_failure_;
  if (progressed) {
    // A source that cannot resume starts the file over: the bytes this attempt brought are
    // thrown away, so the attempts go on counting (a server that cuts every transfer short would
    // otherwise be retried for ever).
    if (!restarts) attempts_ = 0;
    backoff_ = core::RetryBackoff();
    progress_since_failure_ = false;
  }
  // Counted before the test: with max_retries 3, failures 1 to 3 wait and the fourth gives up;
  // with 0 the first one does.
  if (attempts_ != std::numeric_limits<std::uint32_t>::max()) ++attempts_;
  if (attempts_ > t_.max_retries) {
    release_claim(true);
    return worker_outcome::GaveUp{error};
  }

  if (restarts) {
    if (auto failed = restart_from_zero(error)) return failed;
  }

  concurrency::Clock::duration delay;
  // The server's wait goes first, cut to the cap (300 s becomes 60 s); without one, a retry after
  // progress starts at once.
  if (failure.retry_after) {
    // Saturate first: a huge Retry-After must not overflow on its way to the cap.
    delay = std::min<concurrency::Clock::duration>(saturating_duration(*failure.retry_after), kLongestRetryWait);
  } else if (progressed) {
    delay = concurrency::Clock::duration::zero();
  } else {
    delay = backoff_.next_delay();
  }

  const std::string text = records::short_text(error);
  emit(core::job_event::Retrying{text, std::chrono::duration_cast<std::chrono::nanoseconds>(delay), attempts_,
                                 t_.max_retries});
  log::debug(worker_target, "retrying",
             {{"worker", id_.value()},
              {"attempt", attempts_},
              {"delay", std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()},
              {"error", text}});

  // Reads claim_ unchecked, so a failure that gets as far as the wait must belong to a claimed
  // range.
  const auto index = claim_->index;
  t_.table->set_retrying(index, true);
  const bool waited = concurrency::sleep_for(*t_.clock, delay, t_.stop.token());
  t_.table->set_retrying(index, false);
  if (!waited) {
    release_claim(false);
    return worker_outcome::Stopped{};
  }
  return std::nullopt;
}

std::optional<WorkerOutcome> WorkerRun::restart_from_zero(const records::EngineError& cause) {
  // The checkpoint answers after the blocks queued before it are written and confirmed; without
  // it, a late confirmation could mark progress in the table after the reset.
  if (auto saved = t_.writer->checkpoint(true); !saved) {
    release_claim(false);
    return worker_outcome::Failed{saved.error()};
  }
  t_.table->reset_progress();
  position_ = 0;
  emit(core::job_event::Warning{records::short_text(cause) + " (server does not support resuming)"});
  return std::nullopt;
}

}  // namespace nuvex::engine::segmented::detail
