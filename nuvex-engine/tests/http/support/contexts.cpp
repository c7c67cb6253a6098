/*
 * Supplies the defaults, requests, contexts and header maps that HTTP tests start from, and
 * collects a response body into one string.
 */
#include "nuvex-engine/tests/http/support/contexts.hpp"

#include <gtest/gtest.h>

namespace nuvex::engine::http::test {

HttpDefaults loopback_defaults() {
  HttpDefaults defaults;
  defaults.proxy.value = records::ProxyConfig::None{};
  defaults.user_agent = "Vandu-test/1";
  defaults.connect_timeout = std::chrono::seconds(20);
  defaults.read_timeout = std::chrono::seconds(60);
  return defaults;
}

records::DownloadRequest request_for(std::string url) {
  records::DownloadRequest request;
  request.url = std::move(url);
  return request;
}

std::shared_ptr<HttpContext> context_for(const records::DownloadRequest& request, const HttpDefaults& defaults) {
  auto context = HttpContext::create(defaults, request, request.url, std::nullopt);
  // A failure is recorded without leaving the function, because gtest's ASSERT macros need a void
  // return; the caller then gets null.
  EXPECT_TRUE(context.has_value());
  return context.has_value() ? *context : nullptr;
}

HeaderMap with(std::string_view name, std::string value) {
  HeaderMap map;
  map.append(name, std::move(value));
  return map;
}

std::expected<std::string, FetchError> read_body(HttpResponse& response, std::stop_token stop) {
  std::string body;
  while (true) {
    auto piece = next_body_chunk(response, stop);
    // A chunk read has three outcomes: an error, which drops what was collected so far, an empty
    // optional at the end of the body, or a piece to append.
    if (!piece) return std::unexpected(piece.error());
    if (!*piece) return body;
    body += **piece;
  }
}

}  // namespace nuvex::engine::http::test
