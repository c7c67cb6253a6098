#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-engine/relay/netinfo/adapter.hpp"
#include "nuvex-engine/relay/netinfo/pc_network.hpp"

namespace nuvex::engine::relay::netinfo {

// The adapters of the query's output: an array (elements that cannot be read are skipped), one
// object, or nothing for anything else (empty output and text that is no JSON included).
std::vector<Adapter> adapters_from_text(std::string_view text);

// The adapter carrying the default route: the one with a gateway and the smallest metric, the
// first of equals; none without a candidate.
std::optional<Adapter> default_route_adapter(const std::vector<Adapter>& adapters);

// "a.b.c.d/prefix" of the address's network; none unless `ip` is a dotted IPv4 address.
std::optional<std::string> subnet_of(std::string_view ip, std::uint8_t prefix);

// This computer's network facts from the query's output.
PcNetwork pc_network_from_adapters(std::string_view text);

}  // namespace nuvex::engine::relay::netinfo
