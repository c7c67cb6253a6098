/*
 * Compares serialized text, so it relies on canonical forms such as "[::1]"; opaque and empty
 * hosts give false.
 */
#include "nuvex-base/url/loopback.hpp"

namespace nuvex::url {

bool is_loopback_host(const Host& host) {
  switch (host.kind) {
    case HostKind::ipv4: return host.text.starts_with("127.");
    case HostKind::ipv6: return host.text == "[::1]";
    case HostKind::domain: return host.text == "localhost";
    default: return false;
  }
}

}  // namespace nuvex::url
