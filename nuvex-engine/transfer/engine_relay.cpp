/*
 * Passes the segmented transfer's calls on to the relay and keeps no state of its own. The relay
 * is held by reference, so it must outlive this object.
 */
#include "nuvex-engine/transfer/engine_relay.hpp"

#include <string>

#include "nuvex-engine/relay/relay.hpp"

namespace nuvex::engine::transfer {

bool EngineRelay::is_disabled_for(std::string_view download_id) const { return relay_.is_disabled_for(download_id); }

std::uint64_t EngineRelay::should_offload(std::string_view download_id, std::uint64_t running) {
  return relay_.should_offload(download_id, running);
}

std::uint64_t EngineRelay::chunk_size(std::string_view download_id) { return relay_.chunk_size_for(download_id); }

void EngineRelay::finish_download(std::string_view download_id, bool completed) {
  // The relay is handed a string of its own, not the caller's view.
  relay_.finish_download(std::string(download_id), completed);
}

}  // namespace nuvex::engine::transfer
