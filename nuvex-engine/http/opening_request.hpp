#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string_view>

#include "nuvex-engine/core/job/stop_reason.hpp"
#include "nuvex-engine/http/fetch_error.hpp"
#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/http/client/http_response.hpp"
#include "nuvex-engine/http/remote_info.hpp"

// The first exchange of an HTTP download: it asks the primary source for the beginning of the
// file and turns the answer into size, final address, name, type, validators and range support.
namespace nuvex::engine::http {

// How the file can be fetched.
enum class OpenKind : std::uint8_t {
  UnknownSize,  // whole-file answer whose length is not known
  Whole,        // whole-file answer of known, non-zero length
  Ranged,       // the server answered the range with 206 and a non-zero total
  Empty,        // the file is known to be empty
};

std::string_view open_kind_name(OpenKind kind);

struct OpenedResponse {
  RemoteInfo info;
  // The answer with its body unread; it starts at byte 0 of the file (of the window, when the
  // download has one). Never read it when `has_body` is false.
  HttpResponse response;
  // Exclusive end of the data the body carries; none when unknown (a whole-file answer of
  // unknown length) or when there is no body.
  std::optional<std::uint64_t> body_end;
  bool has_body = true;  // false for the empty file recognised from a 416 answer
  OpenKind kind = OpenKind::UnknownSize;
  // The stated length of a whole-file answer (its lower bound when not exact, 0 when unknown),
  // the total of a ranged answer; not meaningful for Empty.
  std::uint64_t total = 0;
};

// Sends the opening request to the primary source's own address: [0, first_size) when `ranged`,
// else the whole file, re-sent once without a range when the ranged answer cannot be used (a
// 206 not at 0 or without a total, a 416 that does not prove an empty file). Remembers the final
// URL and sets the served flag; never writes the validators. Failures: `BrowserCheck`,
// `WebPage`, `AuthRequired`, `Http` 416 with ranged clear and every status outside the transient
// set are class 3; 408, 429 and 5xx are class 0 with the server's Retry-After (capped at one
// hour). A stop on `stop` gives `Paused` class 3.
std::expected<OpenedResponse, FetchError> open(HttpFetcher& fetcher, std::uint64_t first_size, bool ranged,
                                               std::stop_token stop = {});

// The same raced against a job's stop signal: a stop gives `Paused` (Pause or no reason) or
// `Cancelled` (Cancel, Abort), class 3.
std::expected<OpenedResponse, FetchError> open(HttpFetcher& fetcher, std::uint64_t first_size, bool ranged,
                                               const core::JobStopSource& stop);

// A failure that a stop of `stop` caused, given the stop's reason; other failures unchanged.
FetchError with_stop_reason(FetchError error, const core::JobStopSource& stop);

}  // namespace nuvex::engine::http
