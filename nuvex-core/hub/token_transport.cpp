/*
 * Judges an address by its scheme and host alone; any scheme other than https and http is refused,
 * and so is http without a host.
 */
#include "nuvex-core/hub/token_transport.hpp"

#include "nuvex-base/url/loopback.hpp"

namespace nuvex::core::hub {

bool may_carry_token(const url::Url& address) {
  if (address.scheme() == "https") return true;
  return address.scheme() == "http" && address.host_record() && url::is_loopback_host(*address.host_record());
}

}  // namespace nuvex::core::hub
