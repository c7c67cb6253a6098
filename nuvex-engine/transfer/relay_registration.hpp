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

// A download the relay took: its id, the offer as the phone gets it and the tally of relayed
// bytes.
struct RelayOffer {
  std::string download_id;
  json::Value offer;
  std::shared_ptr<relay::RelayCounters> counters;
};

// Completes the offer with "stallTimeoutMs" (the phone's stall time-out of this process) and
// "blockSize", makes the counters and registers the download with the relay, with the running
// transfer's written-bytes reading, replacing an earlier record of the same id.
RelayOffer register_relay_offer(relay::Relay& relay, std::string download_id, std::optional<std::string> relay_item,
                                json::Value offer, std::string file_name, std::uint64_t total_size,
                                std::shared_ptr<const relay::RelayProgress> written);

}  // namespace nuvex::engine::transfer
