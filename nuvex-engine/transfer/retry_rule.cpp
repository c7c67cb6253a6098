#include "nuvex-engine/transfer/retry_rule.hpp"

#include <limits>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::engine::transfer {

bool may_retry(const http::FetchError& failure, std::uint32_t retries, std::uint32_t limit) {
  if (failure.retry_class == records::RetryClass::Permanent || retries >= limit) return false;
  return records::is_retryable_error(failure.error);
}

std::chrono::nanoseconds retry_delay(const http::FetchError& failure, core::RetryBackoff& backoff) {
  if (!failure.retry_after) return backoff.next_delay();
  return records::capped_server_wait(*failure.retry_after);
}

namespace detail {

std::optional<records::EngineError> after_failure(const core::JobHandle& job, const http::FetchError& failure,
                                                  std::uint32_t& retries, std::uint32_t limit,
                                                  core::RetryBackoff& backoff) {
  if (job.stop_source().stop_requested()) return core::stop_error(job.stop_reason());
  if (!may_retry(failure, retries, limit)) return failure.error;
  ++retries;
  const auto delay = retry_delay(failure, backoff);
  job.emit(core::job_event::Retrying{records::short_text(failure.error), delay, retries, limit});
  if (!concurrency::sleep_for(job.clock(), std::chrono::duration_cast<concurrency::Clock::duration>(delay),
                              job.stop_token())) {
    return core::stop_error(job.stop_reason());
  }
  return std::nullopt;
}

}  // namespace detail

}  // namespace nuvex::engine::transfer
