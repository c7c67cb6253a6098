// The setters of Url: each runs the parser from one state over the new value.
#include "nuvex-base/url/detail/basic_parser.hpp"
#include "nuvex-base/url/detail/utf8.hpp"
#include "nuvex-base/url/percent_encoding.hpp"
#include "nuvex-base/url/url.hpp"

namespace nuvex::url {

using detail::ParserState;

std::expected<void, ParseError> Url::set_href(std::string_view value) {
  auto parsed = parse(value);
  // The value is parsed into a separate Url first, so a failure leaves this one as it was.
  if (!parsed) return std::unexpected(parsed.error());
  *this = std::move(*parsed);
  return {};
}

void Url::set_protocol(std::string_view value) {
  std::string input(value);
  // The scheme states read up to a colon, so a value such as "https" needs one to count as a
  // complete scheme.
  input.push_back(':');
  (void)detail::parse_with_override(input, record_, ParserState::scheme_start);
}

void Url::set_username(std::string_view value) {
  if (record_.cannot_have_credentials_or_port()) return;
  // Invalid UTF-8 is replaced before encoding, so the stored name is plain ASCII. "@" becomes
  // "%40", while a "%40" in the value stays as it is, because userinfo does not hold '%'.
  record_.username = percent_encode(detail::replace_invalid_utf8(value), EncodeSet::userinfo);
}

void Url::set_password(std::string_view value) {
  if (record_.cannot_have_credentials_or_port()) return;
  record_.password = percent_encode(detail::replace_invalid_utf8(value), EncodeSet::userinfo);
}

void Url::set_host(std::string_view value) {
  // A URL with an opaque path, such as "mailto:x", has no place for a host.
  if (record_.has_opaque_path) return;
  (void)detail::parse_with_override(value, record_, ParserState::host);
}

void Url::set_hostname(std::string_view value) {
  if (record_.has_opaque_path) return;
  (void)detail::parse_with_override(value, record_, ParserState::hostname);
}

void Url::set_port(std::string_view value) {
  if (record_.cannot_have_credentials_or_port()) return;
  if (value.empty()) {
    // An empty value removes the port, and port_or_default() then falls back to the scheme's
    // default.
    record_.port.reset();
    return;
  }
  (void)detail::parse_with_override(value, record_, ParserState::port);
}

void Url::set_pathname(std::string_view value) {
  if (record_.has_opaque_path) return;
  // The parser adds segments to the path it finds, so the old ones must go first or the new path
  // would follow them.
  record_.path.clear();
  (void)detail::parse_with_override(value, record_, ParserState::path_start);
}

void Url::set_search(std::string_view value) {
  if (value.empty()) {
    // An empty value removes the query altogether. The value "?" instead leaves a query that is
    // present but empty, which href() still shows as "?".
    record_.query.reset();
    return;
  }
  if (value.front() == '?') value.remove_prefix(1);
  record_.query = std::string();
  (void)detail::parse_with_override(value, record_, ParserState::query);
}

void Url::set_hash(std::string_view value) {
  if (value.empty()) {
    record_.fragment.reset();
    return;
  }
  if (value.front() == '#') value.remove_prefix(1);
  // Starts from an empty fragment, since the parser appends to it. As with the query, "#" alone
  // leaves it present but empty.
  record_.fragment = std::string();
  (void)detail::parse_with_override(value, record_, ParserState::fragment);
}

}  // namespace nuvex::url
