#include "nuvex-engine/http/detail/url.hpp"

#include <curl/curl.h>

#include <memory>

#include "nuvex-engine/http/detail/text.hpp"

namespace nuvex::engine::http::detail {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

UrlHandle parse(std::string_view url) {
  UrlHandle handle(curl_url());
  if (!handle) return nullptr;
  const std::string text(url);
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return nullptr;
  }
  return handle;
}

std::optional<std::string> part(CURLU* handle, CURLUPart which) {
  char* out = nullptr;
  if (curl_url_get(handle, which, &out, 0) != CURLUE_OK || out == nullptr) return std::nullopt;
  std::string value(out);
  curl_free(out);
  return value;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> scheme_of(std::string_view url) {
  const UrlHandle handle = parse(url);
  if (!handle) return std::nullopt;
  auto scheme = part(handle.get(), CURLUPART_SCHEME);
  if (!scheme) return std::nullopt;
  return ascii_lower(*scheme);
}

std::optional<Origin> origin_of(std::string_view url) {
  const UrlHandle handle = parse(url);
  if (!handle) return std::nullopt;
  auto scheme = part(handle.get(), CURLUPART_SCHEME);
  auto host = part(handle.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  Origin origin{ascii_lower(*scheme), ascii_lower(*host), 0};
  const auto fallback = default_port(origin.scheme);
  if (!fallback) return std::nullopt;
  origin.port = *fallback;
  if (auto port = part(handle.get(), CURLUPART_PORT)) {
    const auto number = parse_decimal(*port);
    if (!number || *number > 65535) return std::nullopt;
    origin.port = static_cast<std::uint16_t>(*number);
  }
  return origin;
}

}  // namespace nuvex::engine::http::detail
