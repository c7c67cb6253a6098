/*
 * Builds an HTTP client from its settings and sends requests with it. build_http_client checks the
 * settings and writes them into a ClientCore, which the client then holds; the first check that
 * fails ends the build with an error. Each send makes its own CurlExchange on that core, drives it
 * until the response head is complete, and copies status, headers, URL and version into the
 * response. The exchange then moves into the response, so it lives on after send returns.
 */
#include "nuvex-engine/http/client/http_client.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "nuvex-base/curl/global_init.hpp"
#include "nuvex-engine/http/client_fault_text.hpp"
#include "nuvex-engine/http/detail/curl_handles.hpp"
#include "nuvex-engine/http/detail/text.hpp"
#include "nuvex-engine/http/detail/curl_exchange.hpp"
#include "nuvex-engine/http/client/proxy_url.hpp"

namespace nuvex::engine::http {
namespace {

using records::EngineError;
using records::ProxyConfig;

EngineError cannot_create(std::string_view why) {
  return EngineError::network("cannot create HTTP client: " + std::string(why));
}

// Proxy schemes libcurl accepts.
bool is_proxy_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "socks4" || scheme == "socks4a" ||
         scheme == "socks5" || scheme == "socks5h";
}

// Both checks come before the first write, so the core is unchanged when this returns an error.
std::optional<EngineError> set_proxy(detail::ClientCore& core, std::string_view url,
                                     const std::optional<std::string>& username,
                                     const std::optional<std::string>& password, bool socks) {
  // Credentials travel in libcurl's proxy user and password options, never inside the URL.
  auto text = proxy_url_with_credentials(url, std::nullopt, std::nullopt, socks);
  if (!text) return text.error();
  const std::string scheme = text->substr(0, text->find(':'));
  if (!is_proxy_scheme(scheme)) return EngineError::invalid_url("proxy: unsupported proxy scheme " + scheme);
  core.proxy_mode = detail::ClientCore::ProxyMode::Explicit;
  core.proxy_url = std::move(*text);
  core.proxy_username = username;
  // A password without a user name is dropped.
  core.proxy_password = username ? password : std::nullopt;
  return std::nullopt;
}

// Network "cannot read the CA file <path>: <reason>" when the file cannot be opened for reading.
std::optional<EngineError> unreadable_ca_file(const std::filesystem::path& path) {
  std::error_code ec;
  // Opening a folder for reading can succeed on Linux, so the open below would not catch it. With
  // `ec` passed, a failed query does not throw; it counts as no folder and the open decides.
  if (std::filesystem::is_directory(path, ec)) return EngineError::network(ca_file_text(path.string(), "it is a folder"));
  std::ifstream in(path, std::ios::binary);
  // The stream keeps no reason of its own; it is taken from errno as the failed open left it.
  if (!in) return EngineError::network(ca_file_text(path.string(), std::strerror(errno)));
  return std::nullopt;
}

long millis(std::chrono::nanoseconds d) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  return static_cast<long>(std::clamp<std::int64_t>(ms, 1, std::numeric_limits<long>::max()));
}

}  // namespace

std::expected<HttpClient, EngineError> build_http_client(const ClientSettings& settings) {
  // libcurl's global set-up has to be done before its other functions are used.
  nuvex::curl::initialise_global();
  auto core = std::make_shared<detail::ClientCore>();
  // The 2TLS setting tries HTTP/2 over https only; plain http requests stay on HTTP/1.1.
  core->http_version = settings.http == records::HttpPreference::Http1Only ? CURL_HTTP_VERSION_1_1
                                                                           : CURL_HTTP_VERSION_2TLS;
  core->connect_timeout_ms = millis(settings.connect_timeout);
  core->read_timeout = settings.read_timeout;
  core->max_idle = std::max<std::size_t>(settings.max_idle_per_host, 1);
  core->follow_redirects = settings.follow_redirects;
  core->https_only = settings.https_only;
  if (settings.tls.ca_file) {
    // A CA file that cannot be read fails every exchange the same way: say so before the first.
    if (auto unreadable = unreadable_ca_file(*settings.tls.ca_file)) return std::unexpected(*unreadable);
    core->ca_file = settings.tls.ca_file->string();
  }
  core->trust_hint = settings.tls.trust_hint;

  // A NUL byte is ruled out separately, since a C string would end at it and cut the value short.
  // The result is held back until the proxy is set up, so a proxy error is reported ahead of a bad
  // user agent.
  const bool user_agent_ok = detail::is_sendable_header_value(settings.user_agent) &&
                             settings.user_agent.find('\0') == std::string::npos;

  const ProxyConfig::Variant& proxy = settings.proxy.value;
  std::optional<EngineError> proxy_error;
  if (std::holds_alternative<ProxyConfig::None>(proxy)) {
    core->proxy_mode = detail::ClientCore::ProxyMode::Direct;
  } else if (std::holds_alternative<ProxyConfig::System>(proxy)) {
    core->proxy_mode = detail::ClientCore::ProxyMode::System;
  } else if (const auto* http = std::get_if<ProxyConfig::Http>(&proxy)) {
    proxy_error = set_proxy(*core, http->url, http->username, http->password, false);
  } else if (const auto* socks = std::get_if<ProxyConfig::Socks5>(&proxy)) {
    proxy_error = set_proxy(*core, socks->url, socks->username, socks->password, true);
  }
  if (proxy_error) return std::unexpected(*proxy_error);
  if (!user_agent_ok) return std::unexpected(cannot_create("builder error: invalid User-Agent header value"));
  core->user_agent = settings.user_agent;
  if (settings.total_timeout) core->total_timeout_ms = millis(*settings.total_timeout);
  if (settings.cookie_store && !core->make_cookie_store()) return std::unexpected(cannot_create("no cookie store"));
  for (const auto& entry : settings.resolve) core->resolve = curl_slist_append(core->resolve, entry.c_str());
  return HttpClient(std::move(core));
}

// Blocks until the head is complete, not until the body has arrived. On each early return the
// unique_ptr destroys the exchange.
std::expected<HttpResponse, ClientError> HttpClient::send(HttpRequest request, std::stop_token stop) const {
  auto transfer = std::make_unique<detail::CurlExchange>(core_);
  if (auto failed = transfer->start(request)) return std::unexpected(std::move(*failed));
  detail::CurlExchange& t = *transfer;
  if (auto failed = t.run_until([&t] { return t.head_done; }, stop)) return std::unexpected(std::move(*failed));
  // run_until can return without a failure although no head came. Making that an error here means
  // a returned response has a complete head.
  if (!t.head_done) {
    return std::unexpected(ClientError{ClientErrorKind::Other, "error sending request", false,
                                       {ErrorCause{"the server sent no response", false}}});
  }
  HttpResponse response;
  response.status_ = t.status;
  response.headers_ = t.headers;
  response.answered_challenges_ = t.answered_challenges;
  // libcurl owns this string, so it is copied into the response while the handle is still there.
  // After redirects it is the last URL requested; without a slot the request's own URL stands in.
  char* effective = nullptr;
  if (t.slot) curl_easy_getinfo(t.slot->easy, CURLINFO_EFFECTIVE_URL, &effective);
  response.url_ = effective != nullptr ? effective : request.url;
  // Stays 0 when there is no slot, which ends in the Unknown case below.
  long version = 0;
  if (t.slot) curl_easy_getinfo(t.slot->easy, CURLINFO_HTTP_VERSION, &version);
  switch (version) {
    case CURL_HTTP_VERSION_1_0: response.version_ = HttpVersion::Http10; break;
    case CURL_HTTP_VERSION_1_1: response.version_ = HttpVersion::Http11; break;
    case CURL_HTTP_VERSION_2_0: response.version_ = HttpVersion::Http2; break;
    case CURL_HTTP_VERSION_3: response.version_ = HttpVersion::Http3; break;
    default: response.version_ = HttpVersion::Unknown; break;
  }
  // From here the exchange's lifetime is that of the response.
  response.transfer_ = std::move(transfer);
  return response;
}

}  // namespace nuvex::engine::http
