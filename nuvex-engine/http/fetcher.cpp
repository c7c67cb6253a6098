/*
 * Turns a URL, a range and the shared context into one HTTP exchange and reads the body of its
 * response piece by piece. `send` builds the request, attaches the login, runs the client and
 * records in the context which challenges were answered. Failures before the response go through
 * `FetchError::from_client_error`, while failures during the body are judged here by a milder
 * rule.
 */
#include "nuvex-engine/http/fetcher.hpp"

#include <fmt/format.h>

#include "nuvex-engine/http/client/auth.hpp"
#include "nuvex-engine/http/detail/text.hpp"

namespace nuvex::engine::http {

using records::EngineError;

std::string range_header_value(const RequestRange& range) {
  // The exclusive end becomes the inclusive one of HTTP: start 0 and end 100 give "bytes=0-99". An
  // end equal to the start would underflow or invert the range, so it takes the open form.
  if (range.end && *range.end > range.start) return fmt::format("bytes={}-{}", range.start, *range.end - 1);
  return fmt::format("bytes={}-", range.start);
}

// `client_` is declared before `context_` and so is initialized first; swapping the two members
// would read the settings through a pointer already moved from.
HttpFetcher::HttpFetcher(std::shared_ptr<HttpContext> context, std::uint32_t worker)
    : client_(build_http_client(context->client_settings())), context_(std::move(context)), worker_(worker) {}

HttpRequest HttpFetcher::build_request(const std::string& url, const std::optional<RequestRange>& range,
                                       const std::optional<std::string>& if_range,
                                       std::optional<std::string> authorization) const {
  HttpRequest request;
  request.method = context_->method() == records::HttpMethod::Post ? "POST" : "GET";
  request.url = url;
  const bool own = context_->sources().is_own_source(url);
  request.headers = context_->default_headers();
  if (!own) request.headers.remove("authorization");
  // Cookies belong to the site of the download's own address, not to mirrors elsewhere.
  if (!own || !context_->sources().is_primary_origin(url)) request.headers.remove("cookie");
  if (range) request.headers.append("range", range_header_value(*range));
  // An unusable validator is left out without an error, and the range is then asked for
  // unconditionally.
  if (if_range && detail::is_sendable_header_value(*if_range)) request.headers.append("if-range", *if_range);
  if (own && authorization) {
    if (!detail::is_sendable_header_value(*authorization)) {
      // Unlike a bad If-Range, a bad credential is recorded as a build error, so the request fails
      // instead of going out without its login.
      request.build_error =
          ClientError{ClientErrorKind::Build, "builder error", false, {ErrorCause{"invalid Authorization value", false}}};
    } else {
      request.headers.append("authorization", std::move(*authorization));
    }
  }
  if (context_->body()) request.body = *context_->body();
  return request;
}

std::expected<HttpResponse, FetchError> HttpFetcher::send(const std::optional<RequestRange>& range,
                                                          const std::string& url,
                                                          const std::optional<std::string>& if_range,
                                                          std::stop_token stop) {
  if (!client_) return std::unexpected(FetchError{client_.error(), std::nullopt, RetryClass::Permanent});
  // libcurl answers the server's 401 challenges with the login inside the exchange.
  HttpRequest request = build_request(url, range, if_range, std::nullopt);
  request.login = server_login(*context_, url);
  // Copied because the request is moved into the client on the next line, and the login is needed
  // again after the exchange.
  const std::optional<ServerLogin> login = request.login;
  auto response = client_->send(std::move(request), stop);
  if (!response) return std::unexpected(FetchError::from_client_error(std::move(response.error())));
  note_answered_challenges(*context_, login, response->answered_challenges());
  // NTLM authenticates a connection, not a single request, so the result is kept per fetcher,
  // which owns its connections. Without NTLM in use the flag keeps its former value.
  if (context_->ntlm_in_use().load()) ntlm_authenticated_ = response->status() != 401;
  return std::move(*response);
}

namespace {

// A connection lost in mid-body is MayMend here, where `from_client_error` would call it
// Transport. The stop is tested first, so a pause is not reported as a time-out.
FetchError body_read_error(const ClientError& error) {
  if (error.kind == ClientErrorKind::Stopped) return FetchError{EngineError::paused(), std::nullopt, RetryClass::Permanent};
  if (error.is_timeout()) return FetchError{EngineError::timeout(), std::nullopt, RetryClass::MayMend};
  return FetchError{EngineError::network(error_chain_text(error)), std::nullopt, RetryClass::MayMend};
}

}  // namespace

std::expected<std::optional<std::string>, FetchError> next_body_chunk(HttpResponse& response, std::stop_token stop) {
  auto piece = response.next_chunk(stop);
  if (piece) return std::move(*piece);
  return std::unexpected(body_read_error(piece.error()));
}

std::expected<bool, FetchError> next_body_chunk_into(HttpResponse& response, const HttpResponse::BodySink& sink,
                                                     std::stop_token stop, std::size_t room) {
  auto more = response.next_chunk_into(sink, stop, room);
  if (more) return *more;
  return std::unexpected(body_read_error(more.error()));
}

}  // namespace nuvex::engine::http
