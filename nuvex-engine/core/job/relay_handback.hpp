#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nuvex::engine::core {

// What the engine needs of the phone relay to give back a range it will not finish. The relay
// records only the first report for a download id and start; it never fails.
class RelayReleaser {
 public:
  virtual ~RelayReleaser() = default;
  virtual void release_range(std::string_view download_id, std::uint64_t start,
                             std::string_view reason) = 0;
};

// The engine's hold on one byte range that the relay serves.
struct RelayedRange {
  std::string download_id;
  std::uint64_t start = 0;
  std::optional<std::filesystem::path> staging_file;  // the staged bytes, while they exist
  std::uint64_t delivered = 0;                        // bytes already handed to the engine
  bool released = false;                              // already handed back (by either side)
};

inline constexpr std::string_view kRelayInterruptedReason = "interrupted while writing";
inline constexpr std::string_view kRelayReleasedReason = "the engine released the range";

// Called when the engine drops a relayed range: deletes its staging file (ignoring failure) and,
// unless the range was already handed back, reports it to the relay: "interrupted while writing"
// (counted in `interrupted_ranges`) when some bytes had arrived, else "the engine released the
// range". Marks the range released so a second drop reports nothing.
void drop_relayed_range(RelayedRange& range, RelayReleaser& relay,
                        std::atomic<std::uint64_t>& interrupted_ranges);

}  // namespace nuvex::engine::core
