#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>

#include "nuvex-engine/http/fetch_error.hpp"
#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/http/client/http_response.hpp"
#include "nuvex-engine/http/remote_info.hpp"

// Fetching a byte range once a download's size and validators are known: the source is picked
// for the fetcher's worker (the main address or a verified mirror), and a mirror that answers
// wrongly is set aside and the next pick tried, within a bound of mirrors + 2 retries.
namespace nuvex::engine::http {

// An accepted answer whose body the caller reads. `end` is the exclusive end of the data it
// carries, in the request's offsets (relative to the window when there is one); none when a
// whole-file answer of unknown length was accepted.
struct FetchedRange {
  std::optional<std::uint64_t> end;
  HttpResponse response;
};

struct FetchedRangeInfo {
  std::optional<std::uint64_t> end;
  HttpResponse response;
  RemoteInfo info;
};

// Fetches [start, end) (to the end of the file without `end`); without range support the whole
// file is asked for and only a start of 0 can be served. `if_range` is sent as If-Range. Every
// failure is one FetchError whose class tells the caller whether to retry (3: never); the
// Retry-After of 403, 408, 429 and 5xx answers is kept, capped at one hour. A stop on `stop` ends
// a send promptly with `Paused` class 3.
std::expected<FetchedRange, FetchError> fetch_range(HttpFetcher& fetcher, std::uint64_t start,
                                                    std::optional<std::uint64_t> end,
                                                    const std::optional<std::string>& if_range,
                                                    std::stop_token stop = {});

// fetch_range, then what the accepted answer says about the file (total from the validators,
// ranged set).
std::expected<FetchedRangeInfo, FetchError> fetch_range_info(HttpFetcher& fetcher, std::uint64_t start,
                                                             std::optional<std::uint64_t> end,
                                                             const std::optional<std::string>& if_range,
                                                             std::stop_token stop = {});

// The segment workers' range read: fetch_range without an If-Range validator.
std::expected<FetchedRange, FetchError> fetch(HttpFetcher& fetcher, std::uint64_t start,
                                              std::optional<std::uint64_t> end, std::stop_token stop = {});

}  // namespace nuvex::engine::http
