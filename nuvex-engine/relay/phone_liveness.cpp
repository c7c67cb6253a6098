#include "nuvex-engine/relay/phone_liveness.hpp"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "nuvex-engine/relay/chunk_accounting.hpp"
#include "nuvex-engine/relay/elapsed.hpp"
#include "nuvex-engine/relay/relay.hpp"

namespace nuvex::engine::relay {
namespace {

using std::chrono::seconds;

constexpr seconds kNeverReceived{20};
constexpr seconds kNoLongerListed{8};
constexpr seconds kQueuedWaiting{30};
constexpr seconds kQueued{120};
constexpr seconds kResolvingWaiting{45};
constexpr seconds kResolving{90};
constexpr seconds kRefreshExtra{60};

// The assignments a report lists; an entry that is not an object stands for ("", 0).
std::set<RangeKey> listed_in(const json::Value& report) {
  std::set<RangeKey> listed;
  const json::Value* chunks = report.find("chunks");
  if (chunks == nullptr || chunks->as_array() == nullptr) return listed;
  for (const json::Value& entry : *chunks->as_array()) {
    const json::Value* dl = entry.find("dl");
    const json::Value* id = entry.find("id");
    listed.emplace(dl != nullptr && dl->as_string() != nullptr ? *dl->as_string() : std::string(),
                   id != nullptr && id->as_u64() != nullptr ? *id->as_u64() : 0);
  }
  return listed;
}

template <typename Map, typename Keep>
void prune(Map& entries, Keep keep) {
  std::erase_if(entries, [&](const auto& entry) { return !keep(entry.first, entry.second); });
}

// The downloads, not finished, whose missing bytes all lie in chunks the phone still holds.
std::set<std::string, std::less<>> waiting_on_phone(const RelayState& state) {
  std::set<std::string, std::less<>> waiting;
  for (const auto& [id, record] : state.downloads) {
    if (!record.finished_at && record.remaining() <= record.outstanding()) waiting.insert(id);
  }
  return waiting;
}

}  // namespace

std::optional<std::string> lease_failure_reason(const LeaseCheck& check, const RangeKey& key, const RelayLease& lease) {
  const bool listed = check.listed.contains(key);
  if (!lease.last_listed_at) {
    if (more_than_since(lease.assigned_at, check.now, kNeverReceived) && !listed) {
      return "the phone never received the assignment";
    }
  } else if (more_than_since(*lease.last_listed_at, check.now, kNoLongerListed) && !listed) {
    return "the phone no longer has this chunk (app restarted?)";
  }
  const bool waiting = check.waiting.contains(key.first);
  const std::string& phase = lease.phase;
  if (phase == "ready" || phase == "paused" || phase == "waiting_usb") return std::nullopt;
  if (phase == "queued" || phase == "assigned") {
    if (more_than_since(lease.assigned_at, check.now, waiting ? kQueuedWaiting : kQueued)) {
      return "the phone didn't start it (no free download slot)";
    }
    return std::nullopt;
  }
  if (phase == "resolving") {
    if (more_than_since(lease.assigned_at, check.now, waiting ? kResolvingWaiting : kResolving)) {
      return "the phone couldn't get the video link in time";
    }
    return std::nullopt;
  }
  if (phase == "refreshing") {
    if (more_than_since(lease.last_progress_at, check.now, check.stall_limit + kRefreshExtra)) {
      return "the phone could not refresh the media link";
    }
    return std::nullopt;
  }
  if (phase == "waiting_network") {
    if (more_than_since(lease.last_progress_at, check.now, 2 * check.stall_limit)) return "the phone has no mobile connection";
    return std::nullopt;
  }
  if (more_than_since(lease.last_progress_at, check.now, check.stall_limit)) {
    const auto idle = std::chrono::duration_cast<seconds>(elapsed_since(lease.last_progress_at, check.now));
    return fmt::format("no data from the phone for {} s", idle.count());
  }
  return std::nullopt;
}

void check_phone_liveness(Relay& relay) {
  const RelayTimings& t = relay.timings();
  std::optional<std::pair<std::string, std::chrono::system_clock::time_point>> went_away;
  std::uint64_t relayed = 0;
  {
    Relay::StateGuard state = relay.lock_state();
    const Instant now = relay.clock().now();
    const json::Value* fresh = relay.fresh_status_in(*state);
    const std::set<RangeKey> listed = fresh ? listed_in(*fresh) : std::set<RangeKey>{};

    const auto keep_acknowledged = [&](const RangeKey& key, Instant at) {
      if (!at_least_since(at, now, t.prune_least)) return true;
      if (at_least_since(at, now, t.prune_most)) return false;
      return !(fresh && !listed.contains(key));
    };
    prune(state->committed, keep_acknowledged);
    prune(state->released, keep_acknowledged);
    prune(state->finished, [&](const std::string&, Instant at) { return !at_least_since(at, now, t.finished_kept); });

    if (fresh) {
      const auto waiting = waiting_on_phone(*state);
      const LeaseCheck check{listed, waiting, t.assignment_stall, now};
      std::vector<std::pair<RangeKey, std::string>> failed;
      for (const auto& [key, lease] : state->leases) {
        if (auto reason = lease_failure_reason(check, key, lease)) failed.emplace_back(key, std::move(*reason));
      }
      for (const auto& [key, reason] : failed) expire_lease(*state, now, key, reason);
    }

    const std::optional<ActivePhone>& phone = state->active_phone;
    const bool present = phone && state->presence.contains(phone->device_id) && state->usb.contains(phone->device_id);
    const bool stale = phone && phone->status && more_than_since(phone->status->received, now, t.status_stale);
    if (present && !stale) {
      state->lost_since.reset();
    } else if (!state->leases.empty()) {
      if (!state->lost_since) state->lost_since = now;
      if (more_than_since(*state->lost_since, now, t.lost_phone)) abort_leases(*state, now, present ? kLostHeartbeat : kPhoneOffline);
    }

    if (state->active_phone) {
      ActivePhone& active = *state->active_phone;
      if (state->presence.contains(active.device_id)) {
        if (!active.online_since) active.online_since = relay.wall_now();
      } else if (active.online_since) {
        went_away.emplace(active.device_id, *active.online_since);
        active.online_since.reset();
        relayed = state->usb_bytes;
      }
    }
  }
  if (!went_away) return;
  if (auto account = relay.account()) account->report(went_away->first, went_away->second, relayed, "disconnected");
}

}  // namespace nuvex::engine::relay
