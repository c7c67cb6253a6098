#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/active_phone.hpp"
#include "nuvex-engine/relay/netinfo/pc_network.hpp"
#include "nuvex-engine/relay/relay_download.hpp"
#include "nuvex-engine/relay/relay_lease.hpp"
#include "nuvex-engine/relay/wire/pending_pairing.hpp"

namespace nuvex::engine::relay {

// A relayed range: its download id and its assignment id.
using RangeKey = std::pair<std::string, std::uint64_t>;

// Where the USB rate was last measured: the instant and the byte counter then.
struct UsbRateSample {
  Instant at;
  std::uint64_t bytes = 0;
};

// Everything the relay knows, changed only under the "relay state lock".
struct RelayState {
  std::optional<double> pc_speed;             // bytes a second, all relayed downloads
  std::optional<double> usb_rate;             // bytes a second from the phone
  std::optional<double> handback_speed_avg;   // running average of finished hand-backs
  std::uint64_t handback_count = 0;
  std::optional<std::string> channel_error;   // last connect failure or the channel's end
  std::optional<std::string> pairing_message; // the last pairing's outcome for the user
  bool channel_joined = false;
  netinfo::PcNetwork pc_network;
  std::optional<ActivePhone> active_phone;
  std::optional<wire::PendingPairing> pending_pairing;
  std::map<std::string, json::Value> presence;  // device id -> presence record
  std::map<std::string, std::string> usb;        // device id -> USB device label
  std::optional<Instant> last_usb_activity;
  std::uint64_t usb_bytes = 0;
  std::optional<UsbRateSample> usb_rate_sample;
  std::optional<Instant> speed_sample_at;
  std::map<std::string, json::Value> sources;  // download id -> relay source description
  std::map<RangeKey, RelayLease> leases;       // open assignments
  std::map<RangeKey, Instant> committed;
  std::map<RangeKey, Instant> released;
  std::map<std::string, Instant> finished;  // download id -> when its relay work completed
  std::map<std::string, RelayDownload> downloads;  // per-download relay records
  std::set<std::string, std::less<>> disabled;
  bool same_network_acknowledged = false;
  bool paused = false;
  std::optional<Instant> lost_since;
  std::optional<Instant> last_outbox_listing;
};

}  // namespace nuvex::engine::relay
