// Feeds arbitrary bytes to the HTTP source's header parsers: response head lines as libcurl hands
// them over, Content-Range values, the value readers and the request header builder. Nothing may
// crash; parsed ranges keep first <= last; lossy text is valid UTF-8; built headers are sendable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nuvex-engine/http/headers/content_range.hpp"
#include "nuvex-engine/http/detail/text.hpp"
#include "nuvex-engine/http/detail/curl_exchange.hpp"
#include "nuvex-engine/http/headers/header_values.hpp"
#include "nuvex-engine/http/headers/request_headers.hpp"
#include "nuvex-engine/http/response_checks.hpp"

using namespace nuvex::engine::http;

namespace {

bool valid_utf8(std::string_view s) { return detail::utf8_lossy(s) == s; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (auto range = parse_content_range(input); range && range->last < range->first) std::abort();
  (void)parse_unsatisfied_range(input);
  if (!valid_utf8(detail::utf8_lossy(input))) std::abort();
  if (detail::trim(input).size() > input.size()) std::abort();

  detail::CurlExchange transfer(nullptr);
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    transfer.on_header_line(input.substr(start, end - start + (end < input.size() ? 1 : 0)));
    start = end + 1;
  }
  const HeaderMap& headers = transfer.head_done ? transfer.headers : transfer.block_headers;
  (void)retry_after(headers);
  (void)header_value_text(headers, "etag");
  (void)looks_like_web_page(headers, std::nullopt);
  (void)is_browser_check(headers);

  std::vector<nuvex::engine::records::HeaderPair> pairs;
  for (const auto& entry : headers.entries()) pairs.emplace_back(entry.name, entry.value);
  if (auto built = build_request_headers(pairs, std::string(input.substr(0, 16)), std::nullopt)) {
    for (const auto& entry : built->entries()) {
      if (!detail::is_sendable_header_value(entry.value) || !detail::is_header_name(entry.name)) std::abort();
    }
  }
  return 0;
}
