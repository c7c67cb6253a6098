#include "nuvex-engine/transfer/relay_registration.hpp"

#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/stall_overrides.hpp"

namespace nuvex::engine::transfer {

RelayOffer register_relay_offer(relay::Relay& relay, std::string download_id, std::optional<std::string> relay_item,
                                json::Value offer, std::string file_name, std::uint64_t total_size,
                                std::shared_ptr<const relay::RelayProgress> written) {
  if (auto* members = offer.as_object()) {
    (*members)["stallTimeoutMs"] = static_cast<std::uint64_t>(relay::phone_stall_timeout().count());
    (*members)["blockSize"] = kRelayBlockSize;
  }
  RelayOffer registered{std::move(download_id), std::move(offer), std::make_shared<relay::RelayCounters>()};
  relay.begin_download(registered.download_id, relay::DownloadStart{std::move(relay_item), std::move(file_name),
                                                                    total_size, std::move(written), registered.counters});
  return registered;
}

}  // namespace nuvex::engine::transfer
