/*
 * Translates ranges between a download's window and the whole file, and decides whether a 206
 * answer can be used. `send_range` shifts the request into file offsets and shifts the answer's
 * Content-Range back. `check_partial_response` can therefore compare that header with a start in
 * the request's own offsets, window or not. It works from headers alone and leaves the body for
 * the caller to read.
 */
#include "nuvex-engine/http/range_request.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "nuvex-engine/http/headers/content_range.hpp"
#include "nuvex-engine/http/headers/header_values.hpp"

namespace nuvex::engine::http {

using records::EngineError;

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // Comparing with max - b keeps the test itself from overflowing.
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

FetchError network(std::string message, RetryClass retry_class) {
  return FetchError{EngineError::network(std::move(message)), std::nullopt, retry_class};
}

}  // namespace

std::expected<HttpResponse, FetchError> send_range(HttpFetcher& fetcher, const std::optional<RequestRange>& range,
                                                   const std::string& url, const std::optional<std::string>& if_range,
                                                   std::stop_token stop) {
  const auto& window = fetcher.context()->window();
  if (!window) return fetcher.send(range, url, if_range, stop);
  const auto [ws, we] = *window;
  std::uint64_t start = ws;
  std::uint64_t end = we;
  // For a window of [1000, 5000), the range [3500, 6000) becomes [4500, 7000) and is cut to [4500,
  // 5000). A start of 4000 lands on 5000 and is refused below. Without a range the whole window is
  // asked for.
  if (range) {
    start = saturating_add(range->start, ws);
    if (range->end) end = std::min(saturating_add(*range->end, ws), we);
  }
  if (start >= end) return std::unexpected(network("a range outside the part of the file", RetryClass::Permanent));

  auto response = fetcher.send(RequestRange{start, end}, url, if_range, stop);
  if (!response) return response;
  // A 200 body starts at byte 0 of the file, not at the window. After an If-Range it means the
  // validator no longer matched.
  if (response->status() == 200) {
    const auto error = if_range ? EngineError::validator_mismatch() : EngineError::range_not_supported();
    return std::unexpected(FetchError{error, std::nullopt, RetryClass::Permanent});
  }
  if (response->status() != 206) return response;

  const auto text = header_value_text(response->headers(), "content-range");
  const auto parsed = text ? parse_content_range(*text) : std::nullopt;
  // `last` is inclusive and `we` exclusive, so `last == we` is already one byte too far. This
  // check also keeps the subtractions below from wrapping.
  if (!parsed || parsed->first < ws || parsed->last >= we) {
    return std::unexpected(network("the server sent bytes outside the part of the file", RetryClass::MayMend));
  }
  // With the same window, `bytes 1000-2023/9000` becomes `bytes 0-1023/4000`; the file's own total
  // is not passed on.
  response->set_header("content-range", fmt::format("bytes {}-{}/{}", parsed->first - ws, parsed->last - ws, we - ws));
  return response;
}

std::expected<PartialAnswer, FetchError> check_partial_response(const HttpFetcher& fetcher, HttpResponse response,
                                                                std::uint64_t expected_start, bool from_mirror,
                                                                const Validators& validators) {
  const auto text = header_value_text(response.headers(), "content-range");
  const auto parsed = text ? parse_content_range(*text) : std::nullopt;
  if (!parsed) return std::unexpected(network("206 response without a valid Content-Range", RetryClass::MayMend));
  if (parsed->first != expected_start) {
    return std::unexpected(network(
        fmt::format("server returned range starting at {} instead of {}", parsed->first, expected_start),
        RetryClass::MayMend));
  }
  if (validators.total_size && parsed->total && *parsed->total != *validators.total_size) {
    return std::unexpected(FetchError{EngineError::validator_mismatch(), std::nullopt, RetryClass::Permanent});
  }
  // Servers choose their own ETags, so a mirror's may differ for identical bytes. If either side
  // has no strong tag, the comparison is skipped.
  if (!from_mirror) {
    const auto answered = strong_etag(header_value_text(response.headers(), "etag"));
    const auto stored = strong_etag(validators.etag);
    if (answered && stored && *answered != *stored) {
      return std::unexpected(FetchError{EngineError::validator_mismatch(), std::nullopt, RetryClass::Permanent});
    }
  }
  fetcher.context()->served().store(true);
  // An answer shorter than the range asked for is accepted too; `end` tells the caller where its
  // data stops.
  return PartialAnswer{parsed->last + 1, std::move(response)};
}

}  // namespace nuvex::engine::http
