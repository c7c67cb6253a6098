#pragma once

#include <optional>
#include <string>

namespace nuvex::engine::relay::netinfo {

// How this computer reaches the internet, as the relay tells the phone: each part absent when
// nothing could be learned.
struct PcNetwork {
  std::optional<std::string> transport;  // "wifi", "ethernet" or the adapter's media text
  std::optional<std::string> gateway;    // the default gateway's address
  std::optional<std::string> subnet;     // "192.168.1.0/24"

  bool operator==(const PcNetwork&) const = default;
};

}  // namespace nuvex::engine::relay::netinfo
