/*
 * Joins interface state, default routes and media types, read from files under the query's root,
 * with the IPv4 addresses of the query's address source, and writes the result as JSON. Routes and
 * addresses are gathered once, then matched to the sorted interfaces by name. Missing facts leave
 * a field absent or an interface out; no error is reported to the caller. read_pc_network() passes
 * the JSON straight to the adapter parser, so both sides must agree on its three shapes: empty,
 * one object, an array.
 */
#include "nuvex-engine/relay/netinfo/network_adapters.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <bit>
#include <sstream>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-engine/relay/netinfo/adapter.hpp"
#include "nuvex-engine/relay/netinfo/pc_network_from_adapters.hpp"

namespace nuvex::engine::relay::netinfo {
namespace {

namespace fs = std::filesystem;

// The RTF_UP bit of the route table's flags column.
constexpr unsigned kRouteUp = 0x1;

// Files under sys end in a newline, so "up\n" has to become "up" before it can be compared.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

std::optional<std::string> read_trimmed(const fs::path& path) {
  auto text = platform::read_whole_file(path);
  return text ? std::optional<std::string>(trimmed(std::move(*text))) : std::nullopt;
}

struct DefaultRoute {
  std::string gateway;
  std::uint32_t metric = 0;
};

// "0101A8C0" (the kernel's byte order on this machine) as "192.168.1.1".
std::optional<std::string> route_address(const std::string& hex) {
  if (hex.size() != 8) return std::nullopt;
  std::uint32_t raw = 0;
  try {
    std::size_t used = 0;
    raw = static_cast<std::uint32_t>(std::stoul(hex, &used, 16));
    // std::stoul stops at the first foreign character without failing: "0101A8ZZ" is read up to 6
    // characters and refused here.
    if (used != hex.size()) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::array<char, INET_ADDRSTRLEN> out{};
  // The kernel prints the address word as it lies in memory, so it goes in without a byte swap. On
  // a little-endian machine 0x0101A8C0 is stored as C0 A8 01 01, which is 192.168.1.1.
  in_addr addr{raw};
  if (inet_ntop(AF_INET, &addr, out.data(), out.size()) == nullptr) return std::nullopt;
  return std::string(out.data());
}

// Interface -> its default route of least metric.
std::map<std::string, DefaultRoute> default_routes(const fs::path& root) {
  std::map<std::string, DefaultRoute> routes;
  auto table = platform::read_whole_file(root / "proc/net/route");
  if (!table) return routes;
  std::istringstream lines(*table);
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags, refcnt, use, metric, mask;
    if (!(fields >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
    if (destination != "00000000" || mask != "00000000") continue;
    unsigned flag_bits = 0;
    std::uint32_t metric_value = 0;
    try {
      // The flags column is hexadecimal, the metric decimal.
      flag_bits = static_cast<unsigned>(std::stoul(flags, nullptr, 16));
      const unsigned long parsed = std::stoul(metric);
      // unsigned long may be wider than 32 bits; a larger metric would be cut to a small one and
      // wrongly win.
      if (parsed > 0xffffffffUL) continue;
      metric_value = static_cast<std::uint32_t>(parsed);
    } catch (const std::exception&) {
      continue;
    }
    auto hop = route_address(gateway);
    if ((flag_bits & kRouteUp) == 0 || !hop) continue;
    auto [it, inserted] = routes.try_emplace(iface, DefaultRoute{*hop, metric_value});
    // Metrics 100, then 50, leave the route with 50; among equals the first line stays.
    if (!inserted && metric_value < it->second.metric) it->second = DefaultRoute{*hop, metric_value};
  }
  return routes;
}

std::optional<std::string> media_of(const fs::path& dir) {
  std::error_code ec;
  // Wireless comes first because such interfaces commonly report type 1 as well and would pass for
  // "802.3".
  if (fs::exists(dir / "wireless", ec) || fs::exists(dir / "phy80211", ec)) return "802.11";
  auto type = read_trimmed(dir / "type");
  if (!type) return std::nullopt;
  return *type == "1" ? std::string("802.3") : *type;
}

}  // namespace

std::map<std::string, Ipv4Address> system_ipv4_addresses() {
  std::map<std::string, Ipv4Address> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // An entry may carry no address at all, and later IPv4 addresses of an interface already in
    // the map are ignored.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || out.contains(entry->ifa_name)) continue;
    std::array<char, INET_ADDRSTRLEN> text{};
    const auto* addr = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (inet_ntop(AF_INET, &addr->sin_addr, text.data(), text.size()) == nullptr) continue;
    std::uint8_t prefix = 0;
    if (entry->ifa_netmask != nullptr) {
      const auto* mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
      prefix = static_cast<std::uint8_t>(std::popcount(static_cast<std::uint32_t>(mask->sin_addr.s_addr)));
    }
    out.emplace(entry->ifa_name, Ipv4Address{text.data(), prefix});
  }
  // The names and addresses were copied into the map, so the list can go.
  freeifaddrs(list);
  return out;
}

std::string query_network_adapters(const AdapterQuery& query) {
  const fs::path net = query.root / "sys/class/net";
  std::vector<std::string> names;
  std::error_code ec;
  // With `ec`, a directory that cannot be opened gives no entries instead of throwing.
  for (const auto& entry : fs::directory_iterator(net, ec)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting keeps the output stable and decides which of two equal
  // metrics comes first for the parser.
  std::sort(names.begin(), names.end());
  const auto routes = default_routes(query.root);
  // Calling an empty std::function would throw, so a query without a source just has no addresses.
  const auto addresses = query.addresses ? query.addresses() : std::map<std::string, Ipv4Address>{};
  std::vector<std::string> adapters;
  for (const std::string& name : names) {
    // An unreadable state compares unequal to "up" too. The loopback interface usually reports
    // "unknown" and is left out.
    if (read_trimmed(net / name / "operstate") != "up") continue;
    Adapter adapter;
    adapter.alias = name;
    if (auto found = addresses.find(name); found != addresses.end()) {
      adapter.ip = found->second.address;
      adapter.prefix = found->second.prefix;
    }
    if (auto route = routes.find(name); route != routes.end()) {
      adapter.gw = route->second.gateway;
      adapter.metric = route->second.metric;
    }
    adapter.media = media_of(net / name);
    if (auto text = json::write_text(adapter)) adapters.push_back(std::move(*text));
  }
  if (adapters.empty()) return {};
  if (adapters.size() == 1) return adapters.front();
  std::string out = "[";
  for (std::size_t i = 0; i < adapters.size(); ++i) out += (i == 0 ? "" : ",") + adapters[i];
  return out + "]";
}

PcNetwork read_pc_network(const AdapterQuery& query) { return pc_network_from_adapters(query_network_adapters(query)); }

}  // namespace nuvex::engine::relay::netinfo
