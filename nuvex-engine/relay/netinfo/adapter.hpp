#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/record.hpp"

namespace nuvex::engine::relay::netinfo {

// One network adapter that is up, as the adapter query reports it; each field absent when its
// key is missing or null.
struct Adapter {
  std::optional<std::string> desc;
  std::optional<std::string> alias;
  std::optional<std::string> ip;             // the first IPv4 address
  std::optional<std::uint8_t> prefix;        // that address's prefix length
  std::optional<std::string> gw;             // the IPv4 default gateway's next hop
  std::optional<std::uint32_t> metric;       // of the best IPv4 default route; absent without one
  std::optional<std::string> media;          // the physical media type ("802.11", "802.3", ...)

  bool operator==(const Adapter&) const = default;
};

constexpr auto json_record(std::type_identity<Adapter>) {
  using json::field;
  return json::record<Adapter>("Adapter", field("desc", &Adapter::desc), field("alias", &Adapter::alias),
                               field("ip", &Adapter::ip), field("prefix", &Adapter::prefix), field("gw", &Adapter::gw),
                               field("metric", &Adapter::metric), field("media", &Adapter::media))
      .defaulted();
}

}  // namespace nuvex::engine::relay::netinfo
