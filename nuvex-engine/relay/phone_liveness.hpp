#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "nuvex-engine/relay/relay_state.hpp"

namespace nuvex::engine::relay {

class Relay;

inline constexpr std::string_view kLostHeartbeat = "lost the phone's heartbeat";
inline constexpr std::string_view kPhoneOffline = "phone offline or USB disconnected";

// What a liveness pass knows when it judges the leases: the assignments the phone's fresh
// report lists, the downloads that wait only on the phone, and the stall limit.
struct LeaseCheck {
  const std::set<RangeKey>& listed;
  const std::set<std::string, std::less<>>& waiting;
  std::chrono::milliseconds stall_limit;
  Instant now;
};

// Why the phone has failed the lease, or none while it has not.
std::optional<std::string> lease_failure_reason(const LeaseCheck& check, const RangeKey& key, const RelayLease& lease);

// One liveness pass: prunes acknowledged entries, fails leases the phone neglects, takes every
// lease back from a phone lost for the grace time, and keeps the phone's online-since time
// (reporting "disconnected" to the account once it goes). Takes the "relay state lock" itself
// and calls the account only after releasing it.
void check_phone_liveness(Relay& relay);

}  // namespace nuvex::engine::relay
