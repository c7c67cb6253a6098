/*
 * Sends the first request for a file and sorts the answer by status into an opened response or an
 * error with a retry class. `open` loops at most twice: a ranged answer it cannot use clears
 * `ranged`, and the second round asks for the whole file. An accepted answer sets the context's
 * served flag just before it is returned; a refused one leaves the flag alone. The overload for a
 * job's stop source runs the token version, then has `with_stop_reason` put the job's own reason
 * in place of a bare stop.
 */
#include "nuvex-engine/http/opening_request.hpp"

#include "nuvex-engine/http/headers/content_range.hpp"
#include "nuvex-engine/http/detail/text.hpp"
#include "nuvex-engine/http/headers/header_values.hpp"
#include "nuvex-engine/http/range_request.hpp"
#include "nuvex-engine/http/response_checks.hpp"
#include "nuvex-engine/http/retry_wait.hpp"

namespace nuvex::engine::http {

using records::EngineError;

namespace {

FetchError permanent(EngineError error) { return FetchError{std::move(error), std::nullopt, RetryClass::Permanent}; }

// The body's length counts as the total only when no content coding changes it on the way.
std::optional<std::uint64_t> whole_total(const HttpResponse& response) {
  // With a coding of gzip and a Content-Length of 500, the 500 counts coded bytes, so no total is
  // given and the file opens as `UnknownSize` with total 0. A missing coding, `identity` or a
  // value that is not visible ASCII keeps the length.
  const auto length = response.content_length();
  if (!length) return std::nullopt;
  const std::string* coding = response.headers().first("content-encoding");
  if (coding && detail::is_visible_ascii(*coding) && !detail::iequals(*coding, "identity")) return std::nullopt;
  return length;
}

bool is_transient(std::uint16_t status) {
  return status == 408 || status == 429 || (status >= 500 && status <= 599);
}

// The outcome of judging one answer: done (success or failure), or send again without a range.
struct Resend {};

}  // namespace

std::string_view open_kind_name(OpenKind kind) {
  switch (kind) {
    case OpenKind::UnknownSize: return "unknown size";
    case OpenKind::Whole: return "whole";
    case OpenKind::Ranged: return "ranged";
    case OpenKind::Empty: return "empty";
  }
  return "unknown";
}

std::expected<OpenedResponse, FetchError> open(HttpFetcher& fetcher, std::uint64_t first_size, bool ranged,
                                               std::stop_token stop) {
  HttpContext& context = *fetcher.context();
  // Taken once before the loop, so a second request goes to the same address even though the first
  // answer's final URL has been remembered by then.
  const std::string url = context.sources().primary_url();
  bool resent = false;
  while (true) {
    std::optional<RequestRange> range;
    if (ranged) range = RequestRange{0, first_size};
    auto sent = send_range(fetcher, range, url, std::nullopt, stop);
    if (!sent) return std::unexpected(std::move(sent.error()));
    HttpResponse response = std::move(*sent);
    context.sources().remember_final_url(SourceId::primary(), response.url());
    const HeaderMap& headers = response.headers();
    // Tested ahead of the status, so a check page is reported as one whether it comes with 200,
    // 403 or 503.
    if (is_browser_check(headers)) return std::unexpected(permanent(EngineError::browser_check()));

    const std::uint16_t status = response.status();
    bool resend = false;
    // With a window in the context a 200 does not get this far: `send_range` has already turned it
    // into an error.
    if (status == 200) {
      const auto total = whole_total(response);
      if (context.expect_file() && looks_like_web_page(headers, total)) {
        return std::unexpected(permanent(EngineError::web_page()));
      }
      context.served().store(true);
      // Braced initialisers run left to right, so `from_response` reads the answer before the next
      // member moves it away. Swapping those two members would read a moved-from response.
      OpenedResponse opened{RemoteInfo::from_response(response, total, false), std::move(response), total, true,
                            OpenKind::UnknownSize, total.value_or(0)};
      if (total) opened.kind = *total == 0 ? OpenKind::Empty : OpenKind::Whole;
      return opened;
    } else if (status == 206) {
      // `ranged` is not required here, because with a window `send_range` asks for a range even
      // when given none. For a window of [1000, 5000) and a first size of 1024, the rewritten
      // header reads `bytes 0-1023/4000`, so `body_end` is 1024 and the total 4000.
      const auto text = header_value_text(headers, "content-range");
      const auto parsed = text ? parse_content_range(*text) : std::nullopt;
      if (parsed && parsed->total && parsed->first == 0) {
        if (context.expect_file() && looks_like_web_page(headers, parsed->total)) {
          return std::unexpected(permanent(EngineError::web_page()));
        }
        context.served().store(true);
        const std::uint64_t total = *parsed->total;
        return OpenedResponse{RemoteInfo::from_response(response, total, true), std::move(response), parsed->last + 1,
                              true, total == 0 ? OpenKind::Empty : OpenKind::Ranged, total};
      }
      resend = true;
    } else if (status == 416) {
      if (!ranged) return std::unexpected(permanent(EngineError::http(416)));
      const auto text = header_value_text(headers, "content-range");
      if (text && parse_unsatisfied_range(*text) == std::optional<std::uint64_t>(0)) {
        context.served().store(true);
        return OpenedResponse{RemoteInfo::from_response(response, 0, true), std::move(response), std::nullopt, false,
                              OpenKind::Empty, 0};
      }
      resend = true;
    } else if (is_transient(status)) {
      return std::unexpected(FetchError{EngineError::http(status), capped_retry_after(headers), RetryClass::MayMend});
    } else if (status == 401 || status == 407) {
      return std::unexpected(permanent(EngineError::auth_required()));
    } else {
      return std::unexpected(permanent(EngineError::http(status)));
    }

    // The ranged answer cannot be used: ask once more for the whole file. A 206 that fails the
    // checks again, now to a request without a range, leaves nothing to try.
    if (resend && (!ranged || resent)) {
      return std::unexpected(permanent(EngineError::network("the server's answer to the opening request has no usable range")));
    }
    ranged = false;
    resent = true;
  }
}

FetchError with_stop_reason(FetchError error, const core::JobStopSource& stop) {
  // Only `Paused` is rewritten: a failure of another kind keeps its own error and class even if a
  // stop has been requested meanwhile.
  if (stop.stop_requested() && error.error.is(records::EngineErrorKind::Paused)) {
    error.error = core::stop_error(core::reason_or_none(stop.reason()));
    error.retry_class = RetryClass::Permanent;
  }
  return error;
}

std::expected<OpenedResponse, FetchError> open(HttpFetcher& fetcher, std::uint64_t first_size, bool ranged,
                                               const core::JobStopSource& stop) {
  auto opened = open(fetcher, first_size, ranged, stop.token());
  if (!opened) return std::unexpected(with_stop_reason(std::move(opened.error()), stop));
  return opened;
}

}  // namespace nuvex::engine::http
