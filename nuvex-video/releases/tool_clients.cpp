/*
 * Turns a proxy setting and the tool sources into HTTP clients, and client failures into
 * VideoError values. The proxy text is checked first, so an unusable one ends the call before a
 * client is built. The pair is made by two calls of the single-client builder that differ only in
 * redirect following. Code that sends requests passes its failures to http_error, which keeps a
 * stop apart from a network failure.
 */
#include "nuvex-video/releases/tool_clients.hpp"

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::video::releases {
namespace {

using engine::http::ClientErrorKind;
using engine::records::ProxyConfig;

// The proxy of the tool clients: http and https proxies as HTTP, socks5 and socks5h as SOCKS5.
std::expected<ProxyConfig, VideoError> tools_proxy(const std::optional<std::string>& proxy) {
  // Only an absent setting means no proxy; an empty string still goes through the URL check below.
  if (!proxy) return ProxyConfig{ProxyConfig::None{}};
  const auto refused = [&](std::string_view why) {
    return std::unexpected(VideoError(VideoError::Http{"the proxy address is not usable: " + std::string(why)}));
  };
  const auto parsed = url::Url::parse(*proxy);
  if (!parsed) return refused(url::reason(parsed.error()));
  if (parsed->hostname().empty()) return refused("it names no host");
  const std::string& scheme = parsed->scheme();
  // The address goes on as it was given. Parsing only checks it and picks the variant.
  if (scheme == "http" || scheme == "https") return ProxyConfig{ProxyConfig::Http{*proxy, std::nullopt, std::nullopt}};
  if (scheme == "socks5" || scheme == "socks5h") {
    return ProxyConfig{ProxyConfig::Socks5{*proxy, std::nullopt, std::nullopt}};
  }
  return refused("only http, https, socks5 and socks5h proxies are used (not " + scheme + ")");
}

}  // namespace

std::expected<engine::http::HttpClient, VideoError> tools_http_client(const std::optional<std::string>& proxy,
                                                                      bool follow_redirects,
                                                                      const ToolSources& sources) {
  auto proxy_config = tools_proxy(proxy);
  if (!proxy_config) return std::unexpected(proxy_config.error());
  engine::http::ClientSettings settings;
  settings.tls.ca_file = sources.ca_file;
  settings.proxy = std::move(*proxy_config);
  settings.user_agent = std::string(kToolsUserAgent);
  settings.connect_timeout = kToolsConnectTimeout;
  settings.read_timeout = kToolsReadTimeout;
  settings.follow_redirects = follow_redirects;
  settings.https_only = true;
  auto client = engine::http::build_http_client(settings);
  if (!client) return std::unexpected(VideoError(VideoError::Http{engine::records::short_text(client.error())}));
  return std::move(*client);
}

std::expected<ToolClients, VideoError> tools_http_clients(const std::optional<std::string>& proxy,
                                                          const ToolSources& sources) {
  auto download = tools_http_client(proxy, true, sources);
  if (!download) return std::unexpected(download.error());
  auto lookup = tools_http_client(proxy, false, sources);
  if (!lookup) return std::unexpected(lookup.error());
  return ToolClients{std::move(*download), std::move(*lookup), sources.release_host};
}

VideoError http_error(const engine::http::ClientError& error, std::string_view url) {
  // Callers branch on this: download_verified keeps the partial file for a stop, and the set-up
  // run ends instead of trying the next tool.
  if (error.kind == ClientErrorKind::Stopped) return VideoError::Cancelled{};
  std::string text = engine::http::error_chain_text(error);
  const auto parsed = url::Url::parse(url);
  // An address that does not parse gives an empty host, and the text then goes out without a
  // prefix.
  const std::string host = parsed ? parsed->hostname() : std::string();
  if (!host.empty() && text.find(host) == std::string::npos) {
    // With host github.com, a Body failure "timed out" becomes "reading from github.com: timed
    // out"; a text that already contains the host stays as it is.
    text = (error.kind == ClientErrorKind::Body ? "reading from " : "cannot reach ") + host + ": " + text;
  }
  return VideoError::Http{std::move(text)};
}

}  // namespace nuvex::video::releases
