/*
 * Parses the adapter JSON, picks the adapter with the best default route, and derives the
 * transport, gateway and subnet from that one adapter. Input that cannot be used leads to absent
 * parts, not to an error. The subnet is computed on a 32-bit number with the first address part in
 * the top byte.
 */
#include "nuvex-engine/relay/netinfo/pc_network_from_adapters.hpp"

#include <array>
#include <charconv>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"

namespace nuvex::engine::relay::netinfo {
namespace {

// Four decimal numbers 0 to 255 without leading zeros, joined by dots, 15 characters at most.
std::optional<std::uint32_t> dotted_ipv4(std::string_view text) {
  if (text.size() > 15) return std::nullopt;
  std::uint32_t address = 0;
  for (int part = 0; part < 4; ++part) {
    const auto dot = text.find('.');
    // The last part takes the rest of the text, so in "1.2.3.4.5" it is "4.5" and fails the end
    // check below.
    const std::string_view digits = part < 3 ? text.substr(0, dot) : text;
    if ((part < 3 && dot == std::string_view::npos) || digits.empty() || digits.size() > 3 ||
        (digits.size() > 1 && digits.front() == '0')) {
      return std::nullopt;
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value > 255) return std::nullopt;
    address = (address << 8) | value;
    if (part < 3) text.remove_prefix(dot + 1);
  }
  return address;
}

std::string transport_of(const std::string& media) {
  // The mark may stand anywhere in the text, so "Native 802.11" is "wifi" too; text with neither
  // mark is passed on unchanged.
  if (media.find("802.11") != std::string::npos) return "wifi";
  if (media.find("802.3") != std::string::npos) return "ethernet";
  return media;
}

}  // namespace

std::vector<Adapter> adapters_from_text(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return {};
  std::vector<Adapter> adapters;
  if (const json::Array* items = parsed->as_array()) {
    for (const json::Value& item : *items) {
      if (auto adapter = json::read_value<Adapter>(item)) adapters.push_back(std::move(*adapter));
    }
  } else if (parsed->is_object()) {
    if (auto adapter = json::read_value<Adapter>(*parsed)) adapters.push_back(std::move(*adapter));
  }
  return adapters;
}

std::optional<Adapter> default_route_adapter(const std::vector<Adapter>& adapters) {
  const Adapter* best = nullptr;
  for (const Adapter& adapter : adapters) {
    if (!adapter.metric || !adapter.gw) continue;
    // The strict comparison keeps the first of equal metrics. `best` has a metric whenever it is
    // set, as adapters without one were skipped above.
    if (best == nullptr || *adapter.metric < *best->metric) best = &adapter;
  }
  return best != nullptr ? std::optional<Adapter>(*best) : std::nullopt;
}

std::optional<std::string> subnet_of(std::string_view ip, std::uint8_t prefix) {
  const auto address = dotted_ipv4(ip);
  if (!address) return std::nullopt;
  std::uint32_t masked = *address;
  if (prefix == 0) {
    masked = 0;
  } else if (prefix < 32) {
    masked &= ~std::uint32_t{0} << (32 - prefix);
  }
  return std::to_string(masked >> 24) + "." + std::to_string((masked >> 16) & 0xff) + "." +
         std::to_string((masked >> 8) & 0xff) + "." + std::to_string(masked & 0xff) + "/" + std::to_string(prefix);
}

PcNetwork pc_network_from_adapters(std::string_view text) {
  const auto chosen = default_route_adapter(adapters_from_text(text));
  PcNetwork network;
  // Without a default route nothing is told, even when an adapter has an address.
  if (!chosen) return network;
  if (chosen->media) network.transport = transport_of(*chosen->media);
  network.gateway = chosen->gw;
  if (chosen->ip && chosen->prefix) network.subnet = subnet_of(*chosen->ip, *chosen->prefix);
  return network;
}

}  // namespace nuvex::engine::relay::netinfo
