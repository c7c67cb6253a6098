#include "nuvex-core/hub/token_transport.hpp"

namespace nuvex::core::hub {

bool may_carry_token(const url::Url& address) {
  if (address.scheme() == "https") return true;
  if (address.scheme() != "http" || !address.host_record()) return false;
  const url::Host& host = *address.host_record();
  switch (host.kind) {
    case url::HostKind::ipv4: return host.text.starts_with("127.");
    case url::HostKind::ipv6: return host.text == "[::1]";
    case url::HostKind::domain: return host.text == "localhost";
    default: return false;
  }
}

}  // namespace nuvex::core::hub
