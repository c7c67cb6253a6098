#pragma once

#include <type_traits>

#include "nuvex-base/json/record.hpp"
#include "nuvex-engine/relay/netinfo/pc_network.hpp"

namespace nuvex::engine::relay::netinfo {

// The form the phone gets as `pc`: transport, gateway and subnet, null when absent.
constexpr auto json_record(std::type_identity<PcNetwork>) {
  using json::field;
  return json::record<PcNetwork>("PcNetwork", field("transport", &PcNetwork::transport),
                                 field("gateway", &PcNetwork::gateway), field("subnet", &PcNetwork::subnet))
      .defaulted();
}

}  // namespace nuvex::engine::relay::netinfo
