/*
 * Builds the computer's coordination message from the relay state and sends it, sealed, to the
 * active phone. `coordination_message` turns leases, committed, released and finished entries into
 * one JSON object and changes nothing in the state. `build_sync_message` holds the state lock from
 * the check for an active phone until the message is queued, so the snapshot, its sequence number
 * and the key it is sealed with belong together.
 */
#include "nuvex-engine/relay/wire/coordination.hpp"

#include <set>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/wall_time.hpp"
#include "nuvex-engine/relay/wire/pairing.hpp"
#include "nuvex-engine/relay/wire/sealed_message.hpp"

namespace nuvex::engine::relay::wire {
namespace {

// An unknown fact becomes a JSON null, not a missing member, so "pc" keeps the same three members
// in every message.
json::Value optional_text(const std::optional<std::string>& text) { return text ? json::Value(*text) : json::Value(); }

// Writes only the keys, as two-element arrays in map order; the instants stay behind.
json::Value range_keys(const std::map<RangeKey, Instant>& ranges) {
  json::Array out;
  out.reserve(ranges.size());
  for (const auto& [key, at] : ranges) out.emplace_back(json::Array{key.first, key.second});
  return out;
}

}  // namespace

std::optional<std::pair<std::string, json::Value>> manifest_entry(const RelayState& state, const std::string& download_id) {
  const auto found = state.sources.find(download_id);
  if (found == state.sources.end()) return std::nullopt;
  return std::pair<std::string, json::Value>{download_id, found->second};
}

json::Value coordination_message(const RelayState& state, std::uint64_t seq, std::uint64_t unix_ms, bool enabled) {
  // The set merges repeats: a download with three leases and two committed ranges gets one
  // manifest entry. A download without a source description is left out of the manifest, though
  // its ranges still appear below.
  std::set<std::string> ids;
  for (const auto& [key, lease] : state.leases) ids.insert(key.first);
  for (const auto& [key, at] : state.committed) ids.insert(key.first);
  json::Object manifest;
  for (const std::string& id : ids) {
    if (auto entry = manifest_entry(state, id)) manifest.emplace(std::move(entry->first), std::move(entry->second));
  }
  json::Array assign;
  // A lease's `end` is exclusive in the state and inclusive on the wire: start 0 and end 1000 go
  // out as 0 and 999.
  for (const auto& [key, lease] : state.leases) {
    assign.emplace_back(json::Object{{"dl", key.first}, {"id", key.second}, {"start", lease.start}, {"end", lease.end - 1}});
  }
  json::Array done;
  for (const auto& [id, at] : state.finished) done.emplace_back(id);
  return json::Object{
      {"kind", "coord"},
      {"seq", seq},
      {"ts", unix_ms},
      {"enabled", enabled},
      {"paused", state.paused},
      {"pc", json::Object{{"transport", optional_text(state.pc_network.transport)},
                          {"gateway", optional_text(state.pc_network.gateway)},
                          {"subnet", optional_text(state.pc_network.subnet)}}},
      {"manifest", std::move(manifest)},
      {"assign", std::move(assign)},
      {"ack", range_keys(state.committed)},
      {"cancel", range_keys(state.released)},
      {"done", std::move(done)},
  };
}

void build_sync_message(Relay& relay, RelayAccount& account, const ChannelSink& channel) {
  auto send = channel();
  if (!send) return;
  const std::string own_id = account.device_id();
  Relay::StateGuard state = relay.lock_state();
  if (!state->active_phone || !state->presence.contains(state->active_phone->device_id)) return;
  const ActivePhone& phone = *state->active_phone;
  // Taken after the early returns, so a tick that sends nothing uses up no number. Holding the
  // lock until the message is queued keeps two concurrent calls from queueing their numbers in
  // reverse.
  const std::uint64_t seq = relay.next_control_seq();
  std::string plaintext = json::to_text(coordination_message(*state, seq, unix_millis(relay.wall_now()), relay.enabled()));
  const std::string ct = seal_message(phone.control_key.view(), coord_associated_data(own_id, phone.device_id), plaintext);
  cleanse(plaintext);
  // Queueing never waits, so it may happen under the state lock.
  (*send)(kSync, json::Object{{"to", phone.device_id}, {"from", own_id}, {"kind", "coord"}, {"ct", ct}});
}

}  // namespace nuvex::engine::relay::wire
