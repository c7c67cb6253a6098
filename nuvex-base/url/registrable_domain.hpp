#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvex::url {

// The registrable domain of a host name by the Public Suffix List (the publicsuffix package's
// copy, else libpsl's own): its public suffix and the one label before it, ASCII letters lower
// case ("cdn.example.co.uk" gives "example.co.uk"). None when the list has no answer: a host
// that is itself a public suffix, a single label unknown to the list, an IP address.
std::optional<std::string> registrable_domain_of(std::string_view host);

}  // namespace nuvex::url
