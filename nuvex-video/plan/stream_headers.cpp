/*
 * Builds the header list for one stream request by adding to the format's own headers whatever
 * they lack. Each source is asked only when no earlier one gave that name, so the order of the
 * blocks is the order of precedence. Cookies from the request context pass a further test that
 * compares the sites of the stream and the page.
 */
#include "nuvex-video/plan/stream_headers.hpp"

#include <algorithm>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/url/registrable_domain.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-video/plan/cookie_pairs.hpp"

namespace nuvex::video::plan {
namespace {

bool has_header(const HeaderList& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& header) { return text::ascii_iequal(header.first, name); });
}

// The host of an address with its kind, or none without one.
std::optional<url::Host> host_of(std::string_view address) {
  auto parsed = url::Url::parse(address);
  if (!parsed || !parsed->host_record() || parsed->host_record()->text.empty()) return std::nullopt;
  return *parsed->host_record();
}

// The host as the same-site test compares it: its registrable domain, or the whole host.
std::string site_of(const url::Host& host) {
  if (host.kind == url::HostKind::domain) {
    if (auto domain = url::registrable_domain_of(host.text)) return *domain;
  }
  return text::ascii_lower(host.text);
}

}  // namespace

HeaderList stream_request_headers(const std::map<std::string, std::string>& format_headers,
                                  const std::optional<std::string>& format_cookies, std::string_view stream_url,
                                  std::string_view page_url, const records::RequestContext& context,
                                  const std::optional<std::string>& fallback_user_agent) {
  HeaderList headers(format_headers.begin(), format_headers.end());
  if (!has_header(headers, "cookie")) {
    // Cookie text that yields no header leaves this empty, so the context's cookies are still
    // tried below.
    std::optional<std::string> cookie = format_cookies ? format_cookie_header(*format_cookies) : std::nullopt;
    if (!cookie && context.cookies) {
      const auto stream_host = host_of(stream_url);
      const auto page_host = host_of(page_url);
      // An address that does not parse or has no host fails this test, and the request then goes
      // out without the context's cookies.
      if (stream_host && page_host && site_of(*stream_host) == site_of(*page_host)) cookie = context.cookies;
    }
    if (cookie) headers.emplace_back("Cookie", std::move(*cookie));
  }
  if (!has_header(headers, "referer") && context.referer) headers.emplace_back("Referer", *context.referer);
  if (!has_header(headers, "user-agent")) {
    const std::optional<std::string>& agent = context.user_agent ? context.user_agent : fallback_user_agent;
    if (agent) headers.emplace_back("User-Agent", *agent);
  }
  for (const auto& [name, value] : context.headers) {
    if (text::ascii_iequal(name, "cookie") || has_header(headers, name)) continue;
    // The check above reads the growing list, so a second context header that differs only in
    // case, such as "X-Id" after "x-id", is skipped too.
    headers.emplace_back(name, value);
  }
  return headers;
}

}  // namespace nuvex::video::plan
