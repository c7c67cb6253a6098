#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "nuvex-engine/relay/netinfo/pc_network.hpp"

// This computer's network adapters, read from the kernel: the interfaces that are up under
// `<root>/sys/class/net`, their default routes in `<root>/proc/net/route` and their first IPv4
// address. The answer is the JSON the relay's adapter reading takes.
namespace nuvex::engine::relay::netinfo {

// An interface's first IPv4 address and its prefix length.
struct Ipv4Address {
  std::string address;
  std::uint8_t prefix = 0;
};

// Interface name -> its first IPv4 address.
using AddressSource = std::function<std::map<std::string, Ipv4Address>()>;

// The system's addresses (getifaddrs).
std::map<std::string, Ipv4Address> system_ipv4_addresses();

struct AdapterQuery {
  std::filesystem::path root = "/";
  AddressSource addresses = system_ipv4_addresses;
};

// The up adapters as JSON: an array, the object alone for exactly one, empty text for none.
// Fields: alias (the interface), ip and prefix, gw and metric (the default route of least
// metric), media ("802.11" for a wireless interface, "802.3" for ARP type 1, else the type).
std::string query_network_adapters(const AdapterQuery& query = {});

// This computer's network facts, from the query.
PcNetwork read_pc_network(const AdapterQuery& query = {});

}  // namespace nuvex::engine::relay::netinfo
