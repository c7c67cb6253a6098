/*
 * Merges the engine's defaults with one download request into the shared context that its HTTP
 * requests read. The engine overload of `create` first takes an `HttpDefaults` snapshot and passes
 * it to the other overload, which settles the client settings, builds the headers and only then
 * constructs the object. A later change of the engine's configuration therefore does not reach a
 * context already built. The validators change after construction, so they are read and written
 * under their own mutex.
 */
#include "nuvex-engine/http/client/http_context.hpp"

#include "nuvex-engine/http/headers/request_headers.hpp"

namespace nuvex::engine::http {

HttpContext::HttpContext(ClientSettings settings, HeaderMap headers, const records::DownloadRequest& request,
                         std::string url, std::optional<std::string> final_url, MirrorSet::Clock clock)
    : client_settings_(std::move(settings)),
      default_headers_(std::move(headers)),
      body_(request.body),
      credentials_(request.auth),
      address_counter_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      sources_(std::move(url), std::move(final_url), request.mirrors, std::move(clock)),
      method_(request.method),
      expect_file_(request.expect_file) {
  // An empty or reversed window is dropped and leaves `window_` unset: {100, 200} is kept, {100,
  // 100} and {200, 100} are not.
  if (request.window && request.window->second > request.window->first) window_ = request.window;
  ntlm_in_use_.store(credentials_ && credentials_->scheme == records::AuthScheme::Ntlm);
}

std::expected<std::shared_ptr<HttpContext>, records::EngineError> HttpContext::create(
    const HttpDefaults& defaults, const records::DownloadRequest& request, std::string url,
    std::optional<std::string> final_url, MirrorSet::Clock clock) {
  ClientSettings settings;
  settings.proxy = request.proxy.value_or(defaults.proxy);
  settings.http = request.http;
  settings.connect_timeout = defaults.connect_timeout;
  settings.read_timeout = defaults.read_timeout;
  // An empty user agent in the request counts as none given, so the engine's default applies.
  settings.user_agent = request.user_agent && !request.user_agent->empty() ? *request.user_agent : defaults.user_agent;
  // The TLS failure is checked before the headers are built, so a request with both faults reports
  // the TLS one.
  if (!defaults.tls) return std::unexpected(defaults.tls.error());
  settings.tls = *defaults.tls;
  settings.max_idle_per_host = 1;
  auto headers = build_request_headers(request.headers, request.cookies, request.referer);
  if (!headers) return std::unexpected(headers.error());
  return std::make_shared<HttpContext>(std::move(settings), std::move(*headers), request, std::move(url),
                                       std::move(final_url), std::move(clock));
}

HttpDefaults http_defaults(const core::Engine& engine) {
  const auto config = engine.config();
  HttpDefaults defaults;
  defaults.proxy = config->proxy;
  defaults.user_agent = config->user_agent;
  defaults.connect_timeout = config->connect_timeout;
  defaults.read_timeout = config->read_timeout;
  auto tls = engine.client_settings();
  if (tls) {
    // The double dereference copies the policy itself into the defaults.
    defaults.tls = **tls;
  } else {
    defaults.tls = std::unexpected(tls.error());
  }
  return defaults;
}

std::expected<std::shared_ptr<HttpContext>, records::EngineError> HttpContext::create(
    const core::Engine& engine, const records::DownloadRequest& request, std::string url,
    std::optional<std::string> final_url) {
  return create(http_defaults(engine), request, std::move(url), std::move(final_url));
}

// Returns a copy made under the lock, so size, etag and range support come from the same update
// and stay unchanged for the caller.
Validators HttpContext::validators() const {
  std::lock_guard lock(validators_mutex_);
  return validators_;
}

void HttpContext::set_validators(Validators validators) {
  std::lock_guard lock(validators_mutex_);
  validators_ = std::move(validators);
}

}  // namespace nuvex::engine::http
