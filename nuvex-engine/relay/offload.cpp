/*
 * Works out how many bytes of a download the phone should fetch next and how many workers should
 * run for it, from the measured speeds of the computer, the phone's mobile link and the handback
 * between them. offload_target() relies on chunk_size_for(), where 0 means that no further chunk
 * is worthwhile.
 */
#include "nuvex-engine/relay/offload.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "nuvex-engine/relay/phone_status.hpp"

namespace nuvex::engine::relay {
namespace {

constexpr double kFastPc = 65536;
constexpr double kPcAloneSecs = 30;
constexpr double kCapSecs = 30;
// A floor under the measured handback average; kDefaultHandback is used while nothing has been
// measured.
constexpr double kLeastHandback = 1048576;
constexpr double kDefaultHandback = 20971520;
constexpr double kOverheadSecs = 4;
constexpr std::uint64_t kDefaultChunk = 16777216;
constexpr std::uint64_t kChunkStep = 65536;
constexpr std::uint64_t kLeastHandbacks = 3;
constexpr double kFullOutbox = 1073741824;
constexpr std::uint64_t kBusyHandbacks = 2;

// A positive number under `key` of the status.
std::optional<double> positive_number(const json::Value* status, std::string_view key) {
  // Zero and negative rates count as unknown, which keeps the divisions by the mobile rate below
  // off zero.
  if (status == nullptr) return std::nullopt;
  auto value = status_number(*status, key);
  return value && *value > 0 ? value : std::nullopt;
}

}  // namespace

std::uint64_t chunk_size_for(const RelayState& state, std::string_view download_id, const json::Value* fresh_status) {
  auto found = state.downloads.find(std::string(download_id));
  if (found == state.downloads.end()) return 0;
  const RelayDownload& record = found->second;
  const auto outstanding = static_cast<double>(record.outstanding());
  // Subtracting as double and clamping gives 0 where unsigned numbers would wrap.
  const double rest = std::max(0.0, static_cast<double>(record.remaining()) - outstanding);

  const std::optional<double> pc = record.pc_rate ? record.pc_rate : state.pc_speed;
  const bool pc_fast = pc && *pc > kFastPc;

  double size = 0;
  if (auto mobile = positive_number(fresh_status, "mobileAvgBps")) {
    const double cap = std::min(static_cast<double>(kLargestChunk), std::max(static_cast<double>(kLeastChunk), kCapSecs * *mobile));
    if (pc_fast) {
      const double handback = state.handback_speed_avg ? std::max(*state.handback_speed_avg, kLeastHandback) : kDefaultHandback;
      // Solves for the x at which both sides finish together: overhead + half the outstanding
      // bytes / mobile + x / mobile + x / handback = (rest - x) / pc. With rest 290 MB, nothing
      // outstanding, pc and mobile 10 MB/s and handback 20 MB/s, x is 100 MB before the cap, and
      // both take 19 s.
      const double x = (rest / *pc - kOverheadSecs - 0.5 * outstanding / *mobile) / (1 / *mobile + 1 / handback + 1 / *pc);
      size = std::isnan(x) ? cap : std::min(cap, x);
    } else {
      size = cap;
    }
  } else {
    // With 20 MB left at 1 MB/s the computer needs 20 s alone, so no chunk is given.
    if (pc_fast && rest / *pc < kPcAloneSecs) return 0;
    size = static_cast<double>(kDefaultChunk);
  }
  // x is negative when the computer would finish within the overhead; this must return before the
  // cast to unsigned.
  if (rest < static_cast<double>(kLeastChunk) || size < static_cast<double>(kLeastChunk)) return 0;
  const auto whole = std::min(static_cast<std::uint64_t>(size), kLargestChunk);
  // Rounds down to a whole step: 200000 becomes 196608.
  return whole / kChunkStep * kChunkStep;
}

std::uint64_t offload_target(const RelayState& state, std::string_view download_id, std::uint64_t running,
                             const json::Value* fresh_status) {
  if (auto mobile = positive_number(fresh_status, "mobileAvgBps")) {
    // At 10 MB/s on the computer, a phone below 100 kB/s gets no workers, but not before enough
    // handbacks have been counted.
    if (state.pc_speed && *state.pc_speed > 0 && state.handback_count >= kLeastHandbacks &&
        2 * *mobile < 0.02 * *state.pc_speed) {
      return 0;
    }
  }
  const std::uint64_t kept = std::min(running, kMostRelayWorkers);
  // No new chunk is no reason to stop workers: those running are kept, up to the limit.
  if (chunk_size_for(state, download_id, fresh_status) == 0) return kept;
  const auto in_flight = static_cast<std::uint64_t>(
      std::ranges::count_if(state.leases, [](const auto& entry) { return entry.second.picked_up; }));
  const auto outbox = fresh_status != nullptr ? status_number(*fresh_status, "outboxBytes") : std::nullopt;
  const bool outbox_full = outbox && *outbox > kFullOutbox;
  // Under backlog the count does not grow, but one worker is still allowed when none runs.
  if (in_flight > kBusyHandbacks || outbox_full) return running == 0 ? 1 : kept;
  return kMostRelayWorkers;
}

}  // namespace nuvex::engine::relay
