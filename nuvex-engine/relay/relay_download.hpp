#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-engine/relay/relay_counters.hpp"

namespace nuvex::engine::relay {

using Instant = concurrency::Clock::time_point;

// a - b, or 0 when b is larger.
inline std::uint64_t floored_difference(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// Where one range given to the phone stands. `committed` and `failed` are final.
enum class ChunkState : std::uint8_t { assigned, downloading, downloaded, transferring, received, verified, committed, failed };
constexpr auto json_enum(std::type_identity<ChunkState>) {
  return json::enumeration<ChunkState>(
      "ChunkState", {{ChunkState::assigned, "assigned"}, {ChunkState::downloading, "downloading"},
                     {ChunkState::downloaded, "downloaded"}, {ChunkState::transferring, "transferring"},
                     {ChunkState::received, "received"}, {ChunkState::verified, "verified"},
                     {ChunkState::committed, "committed"}, {ChunkState::failed, "failed"}});
}
inline bool is_final(ChunkState state) { return state == ChunkState::committed || state == ChunkState::failed; }

// A relayed download's relay state, shown to the user.
enum class RelayDownloadPhase : std::uint8_t { downloading, completed, paused };
constexpr auto json_enum(std::type_identity<RelayDownloadPhase>) {
  return json::enumeration<RelayDownloadPhase>("RelayDownloadPhase", {{RelayDownloadPhase::downloading, "downloading"},
                                                                      {RelayDownloadPhase::completed, "completed"},
                                                                      {RelayDownloadPhase::paused, "paused"}});
}

// One assignment of a byte range [start, end) to the phone.
struct RelayChunk {
  std::string phase = "assigned";  // the phone's own description, stored as given
  std::optional<std::string> error;
  Instant assigned_at{};
  std::optional<Instant> downloading_since;
  std::optional<Instant> downloaded_at;
  std::optional<Instant> transfer_start;
  std::optional<Instant> committed_at;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t received = 0;
  std::uint64_t phone_bytes = 0;
  std::uint64_t retries = 0;
  std::uint64_t stalls = 0;
  std::uint64_t refreshes = 0;
  ChunkState state = ChunkState::assigned;

  // Bytes of the range that have not reached the computer yet, 0 when none.
  std::uint64_t missing() const {
    const std::uint64_t length = end > start ? end - start : 0;
    return length > received ? length - received : 0;
  }
};

// How much time the phone saved a completed download. An "insufficient" report has only
// `with_secs`; the others have every value (a value that is not finite is written as null).
struct SavingsReport {
  std::string confidence;
  std::optional<double> without_secs;
  double with_secs = 0;
  std::optional<double> saved_secs;
  std::optional<double> percent;
  std::optional<double> pc_baseline_bps;
};

// The point the next rate sample of a download is measured from.
struct RateSample {
  Instant at{};
  std::uint64_t pc_bytes = 0;
  std::uint64_t phone_bytes = 0;
};

// What a download brings to the relay when it starts.
struct DownloadStart {
  std::optional<std::string> item_id;
  std::string file_name;
  std::uint64_t total_size = 0;
  std::shared_ptr<const RelayProgress> progress;
  std::shared_ptr<RelayCounters> counters;
};

// The relay's record of one download.
struct RelayDownload {
  static constexpr std::size_t kMaxErrors = 8;

  std::optional<std::string> item_id;
  std::string file_name;
  RelayDownloadPhase phase = RelayDownloadPhase::downloading;
  Instant started_at{};
  std::optional<Instant> finished_at;
  std::optional<std::string> error;
  std::deque<std::string> errors;  // the latest release reasons, oldest first
  std::optional<double> pc_rate;
  std::optional<double> phone_rate;
  std::optional<RateSample> last_sample;
  std::shared_ptr<const RelayProgress> progress;
  std::shared_ptr<RelayCounters> counters;
  std::uint64_t total_size = 0;
  std::map<std::uint64_t, RelayChunk> chunks;  // by assignment id
  std::uint64_t reassigned = 0;
  double pc_active_secs = 0;
  double waiting_for_phone_secs = 0;
  std::uint64_t queue_ms = 0;
  std::uint64_t phone_download_ms = 0;
  std::uint64_t discover_ms = 0;
  std::optional<SavingsReport> report;

  std::uint64_t written() const { return progress ? progress->written() : 0; }
  std::uint64_t phone_bytes() const { return counters ? counters->phone_bytes.load() : 0; }
  // Bytes written by the PC's own connections.
  std::uint64_t pc_bytes() const { return floored_difference(written(), phone_bytes()); }
  // Bytes of the file not written yet.
  std::uint64_t remaining() const { return total_size > written() ? total_size - written() : 0; }
  // Bytes the outstanding chunks still lack.
  std::uint64_t outstanding() const;
  // Keeps the reason among the latest eight.
  void add_error(std::string reason);
};

}  // namespace nuvex::engine::relay
