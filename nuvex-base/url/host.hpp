#pragma once

#include <string>

namespace nuvex::url {

// What kind of host a URL has. `empty` is the empty host of "file:///x" and "sc://".
enum class HostKind { domain, ipv4, ipv6, opaque, empty };

// A parsed host and its serialization: the ASCII domain, the dotted IPv4 address, the IPv6 address
// in brackets with the longest run of zero pieces compressed, or the percent-encoded opaque host.
struct Host {
  HostKind kind = HostKind::empty;
  std::string text;

  bool operator==(const Host&) const = default;
};

}  // namespace nuvex::url
