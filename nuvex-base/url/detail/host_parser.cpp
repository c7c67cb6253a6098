/*
 * Turns the host text of a URL into a typed, serialized Host. Brackets select IPv6 before
 * is_opaque is looked at, so both kinds of URL accept them; other text goes to the opaque path or
 * the domain path.
 */
#include "nuvex-base/url/detail/host_parser.hpp"

#include "nuvex-base/url/detail/host_chars.hpp"
#include "nuvex-base/url/detail/ip_address.hpp"
#include "nuvex-base/url/detail/utf8.hpp"
#include "nuvex-base/url/idna.hpp"
#include "nuvex-base/url/percent_encoding.hpp"

namespace nuvex::url::detail {
namespace {

std::expected<Host, ParseError> parse_opaque_host(std::string_view input) {
  // "%" is not in this set, so existing escapes pass.
  for (char c : input)
    if (is_forbidden_host_code_point(c)) return std::unexpected(ParseError::invalid_domain_character);
  std::string text = percent_encode(input, EncodeSet::c0_control);
  HostKind kind = text.empty() ? HostKind::empty : HostKind::opaque;
  return Host{kind, std::move(text)};
}

}  // namespace

std::expected<Host, ParseError> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::unexpected(ParseError::invalid_ipv6_address);
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(address.error());
    return Host{HostKind::ipv6, "[" + serialize_ipv6(*address) + "]"};
  }
  if (is_opaque) return parse_opaque_host(input);
  // Decoding comes first, so a "%2F" turns into "/" here and domain_to_ascii refuses it.
  std::string domain = replace_invalid_utf8(percent_decode(input));
  auto ascii = domain_to_ascii(domain, false);
  if (!ascii) return std::unexpected(ascii.error());
  if (ends_in_a_number(*ascii)) {
    auto address = parse_ipv4(*ascii);
    if (!address) return std::unexpected(address.error());
    return Host{HostKind::ipv4, serialize_ipv4(*address)};
  }
  return Host{HostKind::domain, std::move(*ascii)};
}

}  // namespace nuvex::url::detail
