/*
 * Builds the proxy URL, credentials included, from an address that may lack a scheme. The text is
 * parsed into a libcurl URL handle, the user name and password are set as separate parts, and
 * libcurl writes the result back as one string. Failures come back as an invalid-URL error whose
 * text starts with "proxy: ".
 */
#include "nuvex-engine/http/proxy_url.hpp"

#include <curl/curl.h>

#include <memory>

namespace nuvex::engine::http {
namespace {

using records::EngineError;

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

EngineError proxy_error(std::string_view cause) { return EngineError::invalid_url("proxy: " + std::string(cause)); }

std::expected<UrlHandle, EngineError> parse(const std::string& text) {
  UrlHandle handle(curl_url());
  if (!handle) return std::unexpected(proxy_error("out of memory"));
  // Without this flag libcurl refuses schemes it has no transfer support for, and the socks
  // schemes name proxies, not transfers.
  const CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return std::unexpected(proxy_error(curl_url_strerror(rc)));
  return handle;
}

std::optional<std::string> get(CURLU* handle, CURLUPart which) {
  char* out = nullptr;
  if (curl_url_get(handle, which, &out, 0) != CURLUE_OK || out == nullptr) return std::nullopt;
  // The text belongs to libcurl and must go back through `curl_free`, so it is copied first.
  std::string value(out);
  curl_free(out);
  return value;
}

}  // namespace

std::expected<std::string, EngineError> proxy_url_with_credentials(std::string_view url,
                                                                   const std::optional<std::string>& username,
                                                                   const std::optional<std::string>& password,
                                                                   bool socks) {
  std::string text(url);
  if (text.find("://") == std::string::npos) text = (socks ? "socks5h://" : "http://") + text;
  auto handle = parse(text);
  if (!handle) return std::unexpected(handle.error());
  const std::string scheme = get(handle->get(), CURLUPART_SCHEME).value_or("");
  // In libcurl `socks5` looks up the target's host name locally, while `socks5h` leaves the lookup
  // to the proxy.
  if (socks && scheme == "socks5") {
    for (std::size_t at = text.find("socks5://"); at != std::string::npos; at = text.find("socks5://", at + 10)) {
      text.replace(at, 9, "socks5h://");
    }
    handle = parse(text);
    if (!handle) return std::unexpected(handle.error());
  }
  if (username) {
    // Encoding keeps a user name such as `a@b` from ending the credentials early: it is written as
    // `a%40b`.
    if (curl_url_set(handle->get(), CURLUPART_USER, username->c_str(), CURLU_URLENCODE) != CURLUE_OK) {
      return std::unexpected(proxy_error("cannot set user name"));
    }
    const CURLUcode rc = password ? curl_url_set(handle->get(), CURLUPART_PASSWORD, password->c_str(), CURLU_URLENCODE)
                                  : curl_url_set(handle->get(), CURLUPART_PASSWORD, nullptr, 0);
    if (rc != CURLUE_OK) return std::unexpected(proxy_error("cannot set password"));
  }
  auto out = get(handle->get(), CURLUPART_URL);
  if (!out) return std::unexpected(proxy_error("cannot write the address"));
  // URLs of schemes other than http and https carry no path of their own.
  const std::string final_scheme = get(handle->get(), CURLUPART_SCHEME).value_or("");
  const std::string path = get(handle->get(), CURLUPART_PATH).value_or("/");
  if (final_scheme != "http" && final_scheme != "https" && path == "/" && out->ends_with("/") &&
      !std::string_view(text).ends_with("/")) {
    out->pop_back();
  }
  return *out;
}

}  // namespace nuvex::engine::http
