/*
 * Maps each parse error to a fixed English message. The views point to string literals, so they
 * stay valid for the whole run and callers need not copy them.
 */
#include "nuvex-base/url/parse_error.hpp"

namespace nuvex::url {

std::string_view reason(ParseError error) {
  switch (error) {
    case ParseError::empty_host: return "empty host";
    case ParseError::idna: return "invalid international domain name";
    case ParseError::invalid_port: return "invalid port number";
    case ParseError::invalid_ipv4_address: return "invalid IPv4 address";
    case ParseError::invalid_ipv6_address: return "invalid IPv6 address";
    case ParseError::invalid_domain_character: return "invalid domain character";
    case ParseError::relative_url_without_base: return "relative URL without a base";
    case ParseError::relative_url_with_cannot_be_a_base_base: return "relative URL with a cannot-be-a-base base";
    case ParseError::set_host_on_cannot_be_a_base_url:
      return "a cannot-be-a-base URL doesn\u2019t have a host to set";
    case ParseError::overflow: return "URLs more than 4 GB are not supported";
  }
  // Reached only for a value that matches no case above. With no default label, compilers can warn
  // about an enumerator left out.
  return "invalid URL";
}

}  // namespace nuvex::url
