/*
 * Plays both ends of a pairing in one process. The rig runs the computer's wire functions on its
 * own relay and account and keeps each broadcast in `sent`; the phone side works out its values
 * from the request payload alone. A test starts a pairing, takes the request from `sent`, delivers
 * the phone's response, and can then compare codes and keys. Relay state touched directly here is
 * held under its state lock.
 */
#include "support/pairing_rig.hpp"

#include <stdexcept>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-engine/relay/wire/canonical_base64.hpp"
#include "nuvex-engine/relay/wire/coordination.hpp"
#include "nuvex-engine/relay/wire/key_schedule.hpp"
#include "nuvex-engine/relay/wire/pairing.hpp"

namespace nuvex::engine::relay::test {
namespace {

// Throws with the member's name when the text is refused, so a malformed payload points to the
// member at fault.
std::string decoded(const json::Value& payload, std::string_view key) {
  const json::Value* member = payload.find(key);
  auto bytes = wire::from_canonical_base64(member != nullptr && member->as_string() ? *member->as_string() : "");
  if (!bytes) throw std::runtime_error("not Base64: " + std::string(key));
  return *bytes;
}

}  // namespace

// `channel_open` is read each time the sink is asked, not when it is made, so a test can close the
// channel between two steps. A broadcaster handed out earlier goes on recording. Both lambdas hold
// `this`, so the rig must outlive them.
wire::ChannelSink PairingRig::sink() {
  return [this]() -> std::optional<wire::Broadcaster> {
    if (!channel_open) return std::nullopt;
    return [this](std::string_view event, json::Value payload) {
      sent.push_back({std::string(event), std::move(payload)});
      return true;
    };
  };
}

void PairingRig::start_pairing() { wire::start_pairing(relay, account, sink()); }
void PairingRig::deliver(std::string_view event, json::Value payload) {
  wire::handle_pairing_reply(relay, account, event, payload);
}
void PairingRig::build_sync() { wire::build_sync_message(relay, account, sink()); }

// Both records change under one lock, so no reader sees the presence without its USB entry. A
// false `usb` leaves an earlier USB entry in place.
void PairingRig::online(const std::string& id, json::Value presence, bool usb) {
  auto state = relay.lock_state();
  state->presence[id] = std::move(presence);
  if (usb) state->usb[id] = "USB " + id;
}

// The id "a" is listed as ["a", "Phone a"]. Pair keys of phones not named in this call are left
// alone.
void PairingRig::know(const std::vector<std::pair<std::string, std::optional<std::string>>>& phones) {
  json::Array list;
  for (const auto& [id, key] : phones) {
    list.emplace_back(json::Array{id, "Phone " + id});
    account.store_value(std::string(kPairKeyPrefix) + id, key);
  }
  account.store_value(std::string(kRelayPhonesKey), json::to_text(list));
}

std::optional<wire::PendingPairing> PairingRig::pending() { return pending_copy(relay); }

std::optional<wire::PendingPairing> pending_copy(Relay& relay) {
  auto state = relay.lock_state();
  if (!state->pending_pairing) return std::nullopt;
  const wire::PendingPairing& p = *state->pending_pairing;
  // Copied member by member because the private key rules out copying the whole. A field added to
  // the pairing must be added here too, or tests see its default.
  wire::PendingPairing copy;
  copy.computer_public_key = p.computer_public_key;
  copy.phone_id = p.phone_id;
  copy.phone_name = p.phone_name;
  copy.started = p.started;
  copy.computer_nonce = p.computer_nonce;
  copy.pair_key = p.pair_key;
  copy.comparison_code = p.comparison_code;
  copy.phone_pairing_id = p.phone_pairing_id;
  copy.approved_here = p.approved_here;
  return copy;
}

PhoneSide PhoneSide::make(std::string id, std::string nonce) {
  auto key = wire::EphemeralKey::generate();
  if (!key) throw std::runtime_error("keygen");
  // Read before the key is moved into the result below.
  std::string public_key = *key->public_key();
  return PhoneSide{std::move(id), std::move(*key), std::move(public_key), std::move(nonce)};
}

json::Value PhoneSide::response(const json::Value& request) const {
  return json::Object{{"to", *request.find("from")->as_string()},
                      {"from", id},
                      {"pub", wire::to_base64(public_key)},
                      {"nonce", wire::to_base64(nonce)}};
}

// Both keys come before both nonces, the computer's first in each pair; the two sides get the same
// code only if they use the same order.
std::string PhoneSide::code(const json::Value& request) const {
  return wire::pairing_code(decoded(request, "pub"), public_key, decoded(request, "nonce"), nonce);
}

std::string PhoneSide::control_key(const json::Value& request) const {
  const std::string computer_key = decoded(request, "pub");
  auto secret = wire::agree_phone_key(key, computer_key);
  if (!secret) throw std::runtime_error(secret.error());
  const auto pair_key = wire::derive_pair_key(*secret, computer_key, public_key, decoded(request, "nonce"), nonce);
  // Copied into a string because the view points into a temporary that ends with this statement.
  return std::string(wire::control_key(pair_key.view()).view());
}

}  // namespace nuvex::engine::relay::test
