/*
 * Turns a proxy address as the user wrote it into a normalized URL. The text gets a scheme if it
 * lacks one, is parsed, has its SOCKS scheme adjusted, and receives the credentials last, on the
 * parsed URL, so that the URL class does the escaping.
 */
#include "nuvex-engine/http/client/proxy_url.hpp"

#include "nuvex-base/url/url.hpp"

namespace nuvex::engine::http {
namespace {

using records::EngineError;

EngineError proxy_error(std::string_view cause) { return EngineError::invalid_url("proxy: " + std::string(cause)); }

std::expected<url::Url, EngineError> parse(const std::string& text) {
  auto parsed = url::Url::parse(text);
  if (!parsed) return std::unexpected(proxy_error(url::reason(parsed.error())));
  return std::move(*parsed);
}

// The URL can hold a user name and password (it has a host and is not a file URL).
bool takes_credentials(const url::Url& u) { return !u.hostname().empty() && u.scheme() != "file"; }

}  // namespace

std::expected<std::string, EngineError> proxy_url_with_credentials(std::string_view url,
                                                                   const std::optional<std::string>& username,
                                                                   const std::optional<std::string>& password,
                                                                   bool socks) {
  std::string text(url);
  if (text.find("://") == std::string::npos) text = (socks ? "socks5h://" : "http://") + text;
  auto parsed = parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  if (socks && parsed->scheme() == "socks5") {
    std::string href = parsed->href();
    for (std::size_t at = href.find("socks5://"); at != std::string::npos; at = href.find("socks5://", at + 10)) {
      href.replace(at, 9, "socks5h://");
    }
    parsed = parse(href);
    if (!parsed) return std::unexpected(parsed.error());
  }
  if (username) {
    if (!takes_credentials(*parsed)) return std::unexpected(proxy_error("cannot set user name"));
    // A missing password is set as empty and replaces one already in the URL. Without a user name,
    // both parts stay as the address had them.
    parsed->set_username(*username);
    parsed->set_password(password.value_or(""));
  }
  return parsed->href();
}

}  // namespace nuvex::engine::http
