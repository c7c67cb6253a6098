/*
 * Builds the one status answer the pages poll, out of the relay's live state. The helpers each
 * derive one part from state that the caller has already locked, and `relay_status_snapshot`
 * gathers what needs no lock, takes the lock and then fills the parts in turn. The phone's own
 * JSON status may be absent, in which case the parts that depend on it stay null or fall back to
 * stored values. The usable flag and the filtered mobile speed are worked out once and passed on
 * to the download reports.
 */
#include "nuvex-engine/relay/status_snapshot.hpp"

#include <chrono>
#include <cmath>

#include "nuvex-engine/relay/elapsed.hpp"
#include "nuvex-engine/relay/phone_status.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/wall_time.hpp"

namespace nuvex::engine::relay {
namespace {

// A PC speed sampled this many whole seconds ago or more is no longer shown.
constexpr std::chrono::seconds kPcSpeedShown{3};

// JSON has no form for NaN or infinity, so such a rate is shown as not known.
std::optional<double> finite_value(std::optional<double> value) {
  return value && std::isfinite(*value) ? value : std::nullopt;
}

// The member of an object as it is, or null when missing (or not an object at all).
json::Value member_or_null(const json::Value* object, std::string_view key) {
  const json::Value* member = object != nullptr ? object->find(key) : nullptr;
  return member != nullptr ? *member : json::Value();
}

bool has_open_lease(const RelayState& state) { return !state.leases.empty(); }

// The first matching case wins, so the order is the rule: a pending pairing hides even an active
// phone that is online, and a pause hides open leases. A channel error shows as failed only
// without an active phone. For example, a phone online, not paused and usable gives downloading
// with one lease and ready with none; if it is not usable, it gives paired.
RelayLink link_of(const RelayState& state, bool online, bool usable) {
  if (state.pending_pairing) return state.pending_pairing->comparison_code ? RelayLink::pairing : RelayLink::connecting;
  if (!state.active_phone) return state.channel_error ? RelayLink::failed : RelayLink::disconnected;
  if (!online) return RelayLink::disconnected;
  if (state.paused) return RelayLink::paused;
  if (usable) return has_open_lease(state) ? RelayLink::downloading : RelayLink::ready;
  return RelayLink::paired;
}

RelayDeviceView device_of(const ActivePhone& phone, const json::Value* status) {
  const json::Value* device = status != nullptr ? status->find("device") : nullptr;
  const json::Value* name = device != nullptr ? device->find("name") : nullptr;
  RelayDeviceView view;
  view.device_id = phone.device_id;
  // The name kept with the active phone stands in when the status is absent or its name is not a
  // text.
  view.name = name != nullptr && name->is_string() ? *name->as_string() : phone.name;
  view.os = member_or_null(device, "os");
  view.app_version = member_or_null(device, "appVersion");
  return view;
}

RelayPhoneNetworkView phone_network_of(const json::Value& status, bool usb_missing) {
  const json::Value* network = status.find("network");
  RelayPhoneNetworkView view;
  view.worker_transport = member_or_null(network, "workerTransport");
  view.metered = member_or_null(network, "metered");
  view.roaming = member_or_null(network, "roaming");
  view.signal_level = member_or_null(network, "signalLevel");
  view.carrier = member_or_null(network, "operator");
  if (const json::Value* reasons = status.find("reasons")) {
    // A "reasons" that is not an array adds no codes; the codes themselves are copied unchecked.
    if (const json::Array* codes = reasons->as_array()) view.not_ready = *codes;
  }
  // Judged on this computer and added after the phone's own codes.
  if (usb_missing) view.not_ready.emplace_back("usb_file_transfer_off");
  return view;
}

// The stored speed stays in the state when sampling stops, so its age decides. Whole seconds are
// compared after cutting the fraction: at 2.9 s it is still shown, at 3.0 s no longer.
std::optional<double> pc_speed_of(const RelayState& state, Instant now) {
  if (!state.pc_speed || !state.speed_sample_at) return std::nullopt;
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed_since(*state.speed_sample_at, now));
  if (whole >= kPcSpeedShown) return std::nullopt;
  return finite_value(state.pc_speed);
}

// Counts downloads, not chunks: an unfinished download with three open chunks adds 1, one whose
// chunks are all final adds 0.
std::uint64_t active_sessions_of(const RelayState& state) {
  std::uint64_t sessions = 0;
  for (const auto& [id, record] : state.downloads) {
    if (record.finished_at) continue;
    for (const auto& [assignment, chunk] : record.chunks) {
      if (!is_final(chunk.state)) {
        ++sessions;
        break;
      }
    }
  }
  return sessions;
}

}  // namespace

RelayStatusSnapshot relay_status_snapshot(const Relay& relay) {
  RelayStatusSnapshot snapshot;
  // The provider and the usable phone first: neither is asked under the state lock.
  if (auto provider = relay.account()) {
    snapshot.account.signed_in = provider->user_id().has_value();
    snapshot.account.email = provider->email();
  }
  const bool usable = relay.usable_phone().has_value();
  snapshot.enabled = relay.enabled();
  snapshot.updated_at = unix_millis(relay.wall_now());

  // Held until the return, because `phone` and `usb_label` point into this state and are valid
  // only under the lock.
  auto state = relay.lock_state();
  // One reading serves both the age of the PC speed and the download reports, so they agree on the
  // time.
  const Instant now = relay.clock().now();
  const ActivePhone* phone = state->active_phone ? &*state->active_phone : nullptr;
  const bool online = phone != nullptr && state->presence.contains(phone->device_id);
  const std::string* usb_label = nullptr;
  if (phone != nullptr) {
    if (auto found = state->usb.find(phone->device_id); found != state->usb.end()) usb_label = &found->second;
  }
  const json::Value* status = relay.fresh_status_in(*state);

  snapshot.link = link_of(*state, online, usable);
  if (state->pending_pairing) snapshot.pairing_code = state->pending_pairing->comparison_code;
  if (phone != nullptr) snapshot.device = device_of(*phone, status);
  snapshot.coordination = RelayCoordinationView{state->channel_joined, state->channel_error, online};
  snapshot.usb.connected = usb_label != nullptr;
  if (usb_label != nullptr) snapshot.usb.label = *usb_label;

  snapshot.network.independence = Relay::phone_independence(*state);
  snapshot.network.pc = RelayPcNetworkView{state->pc_network.transport, state->pc_network.gateway};
  // Missing USB is reported only for a phone that is online; without a fresh status the whole part
  // stays null.
  if (status != nullptr) snapshot.network.phone = phone_network_of(*status, online && usb_label == nullptr);
  snapshot.network.same_network_acknowledged = state->same_network_acknowledged;

  snapshot.speeds.pc = pc_speed_of(*state, now);
  // Needs presence as well as a fresh status, so no mobile speed is shown for a phone that is
  // offline.
  if (online && status != nullptr) snapshot.speeds.phone_mobile = finite_value(status_number(*status, "mobileBps"));
  snapshot.speeds.phone_usb = finite_value(state->usb_rate);

  snapshot.active_sessions = active_sessions_of(*state);
  const ReportContext context{*state, now, status, snapshot.speeds.phone_mobile, usable};
  snapshot.downloads.reserve(state->downloads.size());
  for (const auto& [id, record] : state->downloads) snapshot.downloads.push_back(relay_download_report(id, record, context));
  snapshot.error = state->pairing_message;
  return snapshot;
}

}  // namespace nuvex::engine::relay
