#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>

#include "nuvex-engine/http/fetch_error.hpp"
#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/http/client/http_context.hpp"
#include "nuvex-engine/http/client/http_response.hpp"

// Ranged reads: one ranged request, translated into the download's window when it has one, and
// the check that a 206 answer carries the asked-for bytes of the same file.
namespace nuvex::engine::http {

// Sends one ranged request through the fetcher. Without a window in the context the sender's
// outcome comes back unchanged, whatever the status. With a window [ws, we) the range is made
// absolute (saturating) and cut to the window: a range that falls outside it fails with
// `Network` "a range outside the part of the file" class 3 before anything is sent; a 200 answer
// gives `ValidatorMismatch` (with an If-Range validator) or `RangeNotSupported`, class 3; a 206
// whose Content-Range leaves the window gives `Network` "the server sent bytes outside the part
// of the file" class 0, and an accepted one has its Content-Range rewritten relative to the
// window, with the window's length as the total. Other statuses come back unchanged.
std::expected<HttpResponse, FetchError> send_range(HttpFetcher& fetcher, const std::optional<RequestRange>& range,
                                                   const std::string& url, const std::optional<std::string>& if_range,
                                                   std::stop_token stop = {});

// A 206 answer accepted as carrying file data from `end`'s point of view: the data ends at `end`
// (the Content-Range's last byte + 1).
struct PartialAnswer {
  std::uint64_t end = 0;
  HttpResponse response;
};

// Judges a 206 answer (headers only): a usable Content-Range that starts at `expected_start`, a
// total that agrees with the known one, and (from the main source only) a strong ETag equal to
// a strong stored one. Sets the context's served flag when accepted; a failure drops the answer.
std::expected<PartialAnswer, FetchError> check_partial_response(const HttpFetcher& fetcher, HttpResponse response,
                                                                std::uint64_t expected_start, bool from_mirror,
                                                                const Validators& validators);

}  // namespace nuvex::engine::http
