#include "nuvex-engine/transfer/retry_rule.hpp"

#include <limits>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::engine::transfer {

bool may_retry(const http::FetchError& failure, std::uint32_t retries, std::uint32_t limit) {
  if (failure.retry_class == http::FetchError::kPermanent || retries >= limit) return false;
  const auto& e = failure.error;
  if (e.is(records::EngineErrorKind::Network) || e.is(records::EngineErrorKind::Timeout)) return true;
  if (const auto* h = e.get<records::engine_error::Http>()) {
    const auto s = h->status;
    return s == 408 || s == 425 || s == 429 || (s >= 500 && s <= 599);
  }
  return false;
}

std::chrono::nanoseconds retry_delay(const http::FetchError& failure, core::RetryBackoff& backoff) {
  if (!failure.retry_after) return backoff.next_delay();
  const std::uint64_t seconds =
      std::min<std::uint64_t>(*failure.retry_after, static_cast<std::uint64_t>(kMaxServerWait.count()));
  return std::chrono::seconds(seconds);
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
