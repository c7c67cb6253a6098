#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>

#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/core/job/retry_backoff.hpp"
#include "nuvex-engine/http/fetch_error.hpp"
#include "nuvex-engine/records/engine_error.hpp"

// The one retry rule of the first requests of an HTTP transfer (the opening request, the tail
// check and the first range of a resumed transfer).
namespace nuvex::engine::transfer {

// Whether a failure may be retried after `retries` retries under the limit: never Permanent; only
// Network, Timeout and Http 408, 425, 429, 500-599.
bool may_retry(const http::FetchError& failure, std::uint32_t retries, std::uint32_t limit);

// The wait before the next attempt: the server's Retry-After (capped at one hour, converted
// without overflow), else the back-off's next delay.
std::chrono::nanoseconds retry_delay(const http::FetchError& failure, core::RetryBackoff& backoff);

// Runs `attempt` until it succeeds, fails in a way the rule does not retry, or the retries are
// spent. Each retry emits Retrying (error text, delay, attempt number) and waits on the job's
// clock, raced against its stop signal. A stop (during an attempt or a wait) ends the loop with
// Paused (Pause or no reason) or Cancelled (Abort, Cancel).
template <typename T>
std::expected<T, records::EngineError> retried(
    const core::JobHandle& job, std::uint32_t limit,
    const std::function<std::expected<T, http::FetchError>(std::stop_token)>& attempt);

namespace detail {
// After a failed attempt: the error that ends the loop, or none after a completed wait.
std::optional<records::EngineError> after_failure(const core::JobHandle& job, const http::FetchError& failure,
                                                  std::uint32_t& retries, std::uint32_t limit,
                                                  core::RetryBackoff& backoff);
}  // namespace detail

template <typename T>
std::expected<T, records::EngineError> retried(
    const core::JobHandle& job, std::uint32_t limit,
    const std::function<std::expected<T, http::FetchError>(std::stop_token)>& attempt) {
  core::RetryBackoff backoff;
  std::uint32_t retries = 0;
  while (true) {
    if (job.stop_source().stop_requested()) return std::unexpected(core::stop_error(job.stop_reason()));
    auto result = attempt(job.stop_token());
    if (result) return std::move(*result);
    if (auto end = detail::after_failure(job, result.error(), retries, limit, backoff)) return std::unexpected(*end);
  }
}

}  // namespace nuvex::engine::transfer
