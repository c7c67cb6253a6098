#pragma once

#include <string_view>

namespace nuvex::url {

// Why a text did not parse as a URL (or a setter refused its value). The values are stable; the
// texts are the reasons that record readers put in front of the refused string.
enum class ParseError {
  empty_host,
  idna,
  invalid_port,
  invalid_ipv4_address,
  invalid_ipv6_address,
  invalid_domain_character,
  relative_url_without_base,
  relative_url_with_cannot_be_a_base_base,
  set_host_on_cannot_be_a_base_url,
  overflow,
};

// "empty host", "invalid international domain name", "invalid port number", ...
std::string_view reason(ParseError error);

}  // namespace nuvex::url
