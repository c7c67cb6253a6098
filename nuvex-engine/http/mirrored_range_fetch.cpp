/*
 * Fetches one byte range and moves to another source when a mirror fails. Each pass of the loop
 * picks a source for the worker, sends the request, and turns the status into a result, another
 * pass or a classified error. MirrorSet carries the memory between passes: a rejected mirror or a
 * forgotten final address changes what the next pick returns. The shared context supplies the
 * validators and the note that the download has already been served, which changes how 403 and 410
 * are reported.
 */
#include "nuvex-engine/http/mirrored_range_fetch.hpp"

#include <fmt/format.h>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/http/range_request.hpp"
#include "nuvex-engine/http/response_checks.hpp"
#include "nuvex-engine/http/retry_wait.hpp"

namespace nuvex::engine::http {

using records::EngineError;

namespace {

constexpr std::string_view kTarget = "nuvex_engine::http::fetcher";

FetchError failure(EngineError error, RetryClass retry_class, std::optional<std::uint64_t> wait = std::nullopt) {
  return FetchError{std::move(error), wait, retry_class};
}

}  // namespace

std::expected<FetchedRange, FetchError> fetch_range(HttpFetcher& fetcher, std::uint64_t start,
                                                    std::optional<std::uint64_t> end,
                                                    const std::optional<std::string>& if_range,
                                                    std::stop_token stop) {
  HttpContext& context = *fetcher.context();
  MirrorSet& sources = context.sources();
  // Limits the extra passes: with one mirror the bound is 3, so attempts 0 to 2 may go on and the
  // fourth request must end in a result or an error.
  const std::uint64_t bound = sources.mirror_count() + 2;
  for (std::uint64_t attempts = 0;; ++attempts) {
    const SourcePick pick = sources.pick(fetcher.worker());
    // Read anew on each pass and then used unchanged for the whole attempt.
    const Validators validators = context.validators();
    const bool mirror = !pick.source.is_primary();
    const bool may_retry = attempts < bound;
    const bool may_switch = mirror && may_retry;

    std::optional<RequestRange> range;
    if (validators.range_support) range = RequestRange{start, end};
    auto sent = send_range(fetcher, range, pick.url, if_range, stop);
    if (!sent) {
      // Permanent failures end the fetch even on a mirror; that includes a stop, which must not
      // start another request.
      if (may_switch && sent.error().retry_class != RetryClass::Permanent) {
        sources.reject_mirror(pick.source);
        continue;
      }
      return std::unexpected(std::move(sent.error()));
    }
    HttpResponse response = std::move(*sent);
    sources.remember_final_url(pick.source, response.url());
    // Refers into `response`, so it must not be used once the response has been moved away, as the
    // 206 case does.
    const HeaderMap& headers = response.headers();
    if (is_browser_check(headers)) return std::unexpected(failure(EngineError::browser_check(), RetryClass::Permanent));

    const std::uint16_t status = response.status();
    // A mirror that answered wrongly is set aside; the next pick goes elsewhere.
    const auto switch_away = [&] {
      // A true result means the mirror is already rejected and the caller must `continue`, which
      // advances the loop around the switch. The primary gives false, and its error is returned.
      if (!may_switch) return false;
      sources.reject_mirror(pick.source);
      return true;
    };

    switch (status) {
      case 200: {
        if (!validators.range_support) {
          // Without range support the body starts at byte 0, so a later start cannot be served.
          if (start != 0) return std::unexpected(failure(EngineError::range_not_supported(), RetryClass::Permanent));
          const auto length = response.content_length();
          // Compared only when both sizes are known; a differing length means the file is not the
          // one the download began with.
          if (validators.total_size && length && *length != *validators.total_size) {
            return std::unexpected(failure(EngineError::validator_mismatch(), RetryClass::Permanent));
          }
          context.served().store(true);
          const auto data_end = validators.total_size ? validators.total_size : length;
          return FetchedRange{data_end, std::move(response)};
        }
        // A full answer to a conditional range says the validator no longer matches, so the file
        // has changed and another try would not help.
        if (if_range) return std::unexpected(failure(EngineError::validator_mismatch(), RetryClass::Permanent));
        if (switch_away()) continue;
        return std::unexpected(
            failure(EngineError::network("the server ignored the range request (HTTP 200)"), RetryClass::MayMend));
      }
      case 206: {
        auto checked = check_partial_response(fetcher, std::move(response), start, mirror, validators);
        if (checked) return FetchedRange{checked->end, std::move(checked->response)};
        // Any failed check moves on from a mirror, whatever its retry class; on the primary the
        // check's own error is returned.
        if (may_switch) {
          log::debug(kTarget, "mirror rejected", {{"error", records::short_text(checked.error().error)}});
          sources.reject_mirror(pick.source);
          continue;
        }
        return std::unexpected(std::move(checked.error()));
      }
      case 401:
      case 407:
        return std::unexpected(failure(EngineError::auth_required(), RetryClass::Permanent));
      case 403:
      case 404:
      case 410: {
        // The remembered redirect target may have expired. Forgetting it sends a later pick of
        // this source to its own address, which can redirect afresh; this applies to the primary
        // too and rejects nobody.
        if (pick.is_final && may_retry) {
          sources.forget_final_url(pick.source);
          continue;
        }
        if (switch_away()) continue;
        const bool served = context.served().load();
        if (status == 403) {
          // Once data has been served, a refusal is taken as an expired link; before that it is a
          // plain HTTP 403.
          return std::unexpected(failure(served ? EngineError::link_expired() : EngineError::http(403),
                                         RetryClass::Throttled, capped_retry_after(headers)));
        }
        if (status == 404) return std::unexpected(failure(EngineError::http(404), RetryClass::Permanent));
        return std::unexpected(
            failure(served ? EngineError::link_expired() : EngineError::http(410), RetryClass::Permanent));
      }
      case 408:
        if (switch_away()) continue;
        return std::unexpected(failure(EngineError::http(status), RetryClass::MayMend, capped_retry_after(headers)));
      case 416:
        // The requested range lies outside what the server now has, which is treated as a changed
        // file.
        return std::unexpected(failure(EngineError::validator_mismatch(), RetryClass::Permanent));
      case 429:
      case 503:
        if (switch_away()) continue;
        return std::unexpected(
            failure(EngineError::http(status), RetryClass::Throttled, capped_retry_after(headers)));
      default:
        if (status >= 500 && status <= 599) {
          if (switch_away()) continue;
          return std::unexpected(
              failure(EngineError::http(status), RetryClass::MayMend, capped_retry_after(headers)));
        }
        return std::unexpected(failure(EngineError::http(status), RetryClass::Permanent));
    }
  }
}

std::expected<FetchedRangeInfo, FetchError> fetch_range_info(HttpFetcher& fetcher, std::uint64_t start,
                                                             std::optional<std::uint64_t> end,
                                                             const std::optional<std::string>& if_range,
                                                             std::stop_token stop) {
  auto fetched = fetch_range(fetcher, start, end, if_range, stop);
  if (!fetched) return std::unexpected(std::move(fetched.error()));
  const Validators validators = fetcher.context()->validators();
  // Must come before the response is moved into the result below, as it reads the response's
  // headers.
  RemoteInfo info = RemoteInfo::from_response(fetched->response, validators.total_size, true);
  return FetchedRangeInfo{fetched->end, std::move(fetched->response), std::move(info)};
}

std::expected<FetchedRange, FetchError> fetch(HttpFetcher& fetcher, std::uint64_t start,
                                              std::optional<std::uint64_t> end, std::stop_token stop) {
  // With no If-Range, a 200 to a range request is reported as an ignored range, not as a validator
  // mismatch.
  return fetch_range(fetcher, start, end, std::nullopt, stop);
}

}  // namespace nuvex::engine::http
