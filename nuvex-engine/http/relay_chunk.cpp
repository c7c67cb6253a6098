/*
 * Settles a rejected relayed chunk in one place: its range goes back to the relay before
 * `released` is set, and the error stays open to another attempt.
 */
#include "nuvex-engine/http/relay_chunk.hpp"

namespace nuvex::engine::http {

FetchError reject_relay_chunk(core::RelayedRange& job, core::RelayReleaser& relay,
                              std::atomic<std::uint64_t>& failed_chunks, std::string_view reason) {
  failed_chunks.fetch_add(1);
  relay.release_range(job.download_id, job.start, reason);
  job.released = true;
  return FetchError{records::EngineError::internal(std::string(reason)), std::nullopt, RetryClass::MayMend};
}

}  // namespace nuvex::engine::http
