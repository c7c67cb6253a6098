#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/relay_counters.hpp"

namespace nuvex::engine::relay {
class Relay;
}

namespace nuvex::engine::transfer {

// Every relayed range is handed back in blocks of this size.
inline constexpr std::uint64_t kRelayBlockSize = 4194304;

// A download the relay took: its id, the offer as the phone gets it, the tally of relayed bytes
// and the written-bytes reading the relay keeps.
struct RelayOffer {
  std::string download_id;
  json::Value offer;
  std::shared_ptr<relay::RelayCounters> counters;
  std::shared_ptr<relay::AtomicProgress> written;
};

// Completes the offer with "stallTimeoutMs" (the phone's stall time-out of this process) and
// "blockSize", makes the counters and the progress reading, and registers the download with the
// relay, replacing an earlier record of the same id.
RelayOffer register_relay_offer(relay::Relay& relay, std::string download_id, std::optional<std::string> relay_item,
                                json::Value offer, std::string file_name, std::uint64_t total_size);

}  // namespace nuvex::engine::transfer
