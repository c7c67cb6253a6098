/*
 * Lets go of a relayed range in two steps with separate guards, first its file on disk and then
 * the report to the relay.
 */
#include "nuvex-engine/core/job/relay_handback.hpp"

#include <system_error>

namespace nuvex::engine::core {

void drop_relayed_range(RelayedRange& range, RelayReleaser& relay,
                        std::atomic<std::uint64_t>& interrupted_ranges) {
  if (range.staging_file) {
    std::error_code ignored;
    std::filesystem::remove(*range.staging_file, ignored);
    range.staging_file.reset();
  }
  // A range already handed back still gets its file removed above.
  if (range.released) return;
  range.released = true;
  std::string_view reason = kRelayReleasedReason;
  if (range.delivered != 0) {
    interrupted_ranges.fetch_add(1, std::memory_order_relaxed);
    reason = kRelayInterruptedReason;
  }
  relay.release_range(range.download_id, range.start, reason);
}

}  // namespace nuvex::engine::core
