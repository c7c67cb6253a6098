#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

// The engine's one retry vocabulary: how repeating a failed operation may turn out. Sources
// classify their failures with it (the HTTP layer's `FetchError`), the segment workers and the
// opening request decide by it, and the store's errors carry it too.
namespace nuvex::engine::records {

// Stable values.
enum class RetryClass : std::uint8_t {
  MayMend = 0,    // a later attempt may mend it (time-outs, cut answers, a busy database)
  Throttled = 1,  // the server refuses or throttles for now (a connection limit)
  Transport = 2,  // another transport failure; repeated ones without data mean a limit
  Permanent = 3,  // repeating cannot help; never retried
};

std::string_view retry_class_name(RetryClass c);

// The longest wait a server's Retry-After may ask of a download, so no server parks a job for ever.
inline constexpr std::chrono::seconds kMaxRetryAfter{3600};

// A server's wait in whole seconds, capped at `kMaxRetryAfter` (any value, no overflow).
constexpr std::chrono::seconds capped_server_wait(std::uint64_t seconds) {
  const auto cap = static_cast<std::uint64_t>(kMaxRetryAfter.count());
  return std::chrono::seconds(static_cast<std::chrono::seconds::rep>(seconds < cap ? seconds : cap));
}

class EngineError;

// The errors worth another attempt when the retry class allows one: network failures, time-outs
// and HTTP 408, 425, 429 and 5xx.
bool is_retryable_error(const EngineError& error);

}  // namespace nuvex::engine::records
