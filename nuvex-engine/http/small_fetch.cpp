/*
 * Fetches one small body into memory with a single GET. The overloads that take an engine or
 * defaults lead to the one that takes a client, which sends the request, checks the announced
 * length and gathers pieces up to the limit. `fetch_small` builds on that and turns an
 * unsuccessful status into an error. No state is kept between calls, and a failed exchange is not
 * repeated here.
 */
#include "nuvex-engine/http/small_fetch.hpp"

#include "nuvex-engine/http/detail/text.hpp"
#include "nuvex-engine/http/client/http_client.hpp"

namespace nuvex::engine::http {
namespace {

using records::EngineError;

EngineError from_client(const ClientError& error) {
  // Kept apart from network errors so that a caller can tell its own stop from a failed exchange.
  if (error.kind == ClientErrorKind::Stopped) return EngineError::paused();
  return EngineError::network(error_chain_text(error));
}

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

}  // namespace

std::expected<SmallResponse, EngineError> fetch_small_response(const HttpDefaults& defaults,
                                                               const records::DownloadRequest& request,
                                                               std::uint64_t limit, std::stop_token stop) {
  // The settings and headers a download of the request would use, without its method, body,
  // login or mirrors.
  records::DownloadRequest plain = request;
  // The changes go to the copy, so the caller's request stays as it was.
  plain.method = records::HttpMethod::Get;
  plain.body.reset();
  plain.auth.reset();
  plain.mirrors.clear();
  plain.window.reset();
  auto context = HttpContext::create(defaults, plain, plain.url, std::nullopt);
  if (!context) return std::unexpected(context.error());
  auto client = build_http_client((*context)->client_settings());
  if (!client) return std::unexpected(client.error());

  return fetch_small_response(*client, (*context)->default_headers(), plain.url, limit, "the file is too large",
                              stop);
}

std::expected<SmallResponse, EngineError> fetch_small_response(const HttpClient& client, HeaderMap headers,
                                                               std::string url, std::uint64_t limit,
                                                               std::string_view too_large, std::stop_token stop) {
  const auto refuse = [&] { return std::unexpected(EngineError::unsupported(std::string(too_large))); };
  HttpRequest get;
  get.url = std::move(url);
  get.headers = std::move(headers);
  auto response = client.send(std::move(get), stop);
  if (!response) return std::unexpected(from_client(response.error()));

  const bool success = is_success(response->status());
  if (success) {
    const auto announced = response->content_length();
    // Only an early way out: the length may be absent, so the loop below counts the bytes as well.
    // A body of exactly `limit` bytes is accepted.
    if (announced && *announced > limit) return refuse();
  }
  SmallResponse small{response->status(), response->url(), response->headers(), {}};
  while (true) {
    auto piece = response->next_chunk(stop);
    if (!piece) return std::unexpected(from_client(piece.error()));
    if (!*piece) break;
    const std::string& data = **piece;
    // Cannot wrap, because the body never grows past `limit`. With a limit of 100 and 90 bytes
    // held, `room` is 10: a piece of 16 refuses a success, while an error page keeps the first 10
    // bytes.
    const std::uint64_t room = limit - small.body.size();
    if (data.size() <= room) {
      small.body += data;
      continue;
    }
    if (success) return refuse();
    // An error page is cut, not refused.
    small.body.append(data, 0, static_cast<std::size_t>(room));
    // The rest of the error page is left unread.
    break;
  }
  return small;
}

std::optional<EngineError> status_failure(std::uint16_t status) {
  if (status == 401 || status == 407) return EngineError::auth_required();
  if (!is_success(status)) return EngineError::http(status);
  return std::nullopt;
}

std::expected<SmallResponse, EngineError> fetch_small_response(const core::Engine& engine,
                                                               const records::DownloadRequest& request,
                                                               std::uint64_t limit, std::stop_token stop) {
  return fetch_small_response(http_defaults(engine), request, limit, stop);
}

std::expected<SmallFile, EngineError> fetch_small(const HttpDefaults& defaults,
                                                  const records::DownloadRequest& request, std::uint64_t limit,
                                                  std::stop_token stop) {
  auto response = fetch_small_response(defaults, request, limit, stop);
  if (!response) return std::unexpected(response.error());
  // Checked before anything is moved out; the body of an error answer is dropped, so callers that
  // need it use `fetch_small_response`.
  if (auto failure = status_failure(response->status)) return std::unexpected(std::move(*failure));
  std::optional<std::string> content_type;
  if (const std::string* value = response->headers.first("content-type")) {
    // An unreadable type leaves the field empty instead of failing the fetch. Parameters such as a
    // charset are kept, unlike in `media_type`.
    if (detail::is_visible_ascii(*value)) content_type = *value;
  }
  return SmallFile{std::move(response->body), std::move(response->final_url), std::move(content_type)};
}

std::expected<SmallFile, EngineError> fetch_small(const core::Engine& engine, const records::DownloadRequest& request,
                                                  std::uint64_t limit, std::stop_token stop) {
  return fetch_small(http_defaults(engine), request, limit, stop);
}

}  // namespace nuvex::engine::http
