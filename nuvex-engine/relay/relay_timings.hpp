#pragma once

#include <chrono>

#include "nuvex-engine/relay/stall_overrides.hpp"

namespace nuvex::engine::relay {

// The relay's intervals and ages. The defaults are the product's; tests shrink them.
struct RelayTimings {
  // A phone status younger than this is fresh; one older than `status_stale` is stale.
  std::chrono::milliseconds status_fresh{6000};
  std::chrono::milliseconds status_stale{20000};
  // The leases of a phone lost this long are taken back.
  std::chrono::milliseconds lost_phone{15000};
  // The service loop's longest pause between ticks.
  std::chrono::milliseconds loop_tick{900};
  // The channel's access token is renewed this often.
  std::chrono::milliseconds token_renewal{600000};
  // This computer's network facts are asked again after this long.
  std::chrono::milliseconds network_facts{60000};
  // USB scans, apart and while a phone is attached; full outbox listings.
  std::chrono::milliseconds usb_scan{3000};
  std::chrono::milliseconds usb_scan_attached{6000};
  std::chrono::milliseconds outbox_listing{10000};
  // The longest wait for the USB worker's device list or outbox listing; a later answer is dropped.
  std::chrono::milliseconds usb_call_bound{30000};
  // The pause after a failed channel connect.
  std::chrono::milliseconds connect_pause{3000};
  // A pairing offer is kept this long before another may take its place.
  std::chrono::milliseconds pairing_offer{150000};
  // The realtime channel's heartbeat.
  std::chrono::milliseconds heartbeat{25000};
  // Speed sampling happens at most this often.
  std::chrono::milliseconds speed_sample{800};
  // An assignment without progress stalls after this long (`VANDU_RELAY_STALL_SECS`, 60 s).
  std::chrono::milliseconds assignment_stall{relay_stall_limit()};
  // Finished-downloads entries go after this long; finished download records after the second.
  std::chrono::milliseconds finished_kept{120000};
  std::chrono::milliseconds record_kept{1800000};
  // Committed and released entries stay at least this long, and at most the second.
  std::chrono::milliseconds prune_least{10000};
  std::chrono::milliseconds prune_most{600000};
};

}  // namespace nuvex::engine::relay
