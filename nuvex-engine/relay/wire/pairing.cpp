/*
 * Takes a phone from being seen on USB to an agreed pair key, and receives its later messages.
 * `start_pairing` either restores an active phone from a stored key or puts a pending pairing into
 * the relay state and sends its public key and nonce. `handle_pairing_reply` then advances or
 * drops that pending pairing according to the event, and hands status messages to
 * `accept_phone_status`. Both change the shared state only under its lock; stored keys are read
 * before it is taken, and the offer is sent after it is released.
 */
#include "nuvex-engine/relay/wire/pairing.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "nuvex-engine/relay/elapsed.hpp"
#include "nuvex-engine/relay/json_members.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/stored_values.hpp"
#include "nuvex-engine/relay/wire/canonical_base64.hpp"
#include "nuvex-engine/relay/wire/detail/fatal.hpp"
#include "nuvex-engine/relay/wire/detail/phone_status_message.hpp"
#include "nuvex-engine/relay/wire/key_schedule.hpp"

namespace nuvex::engine::relay::wire {
namespace {

constexpr std::size_t kNonceBytes = 32;

// What a new offer sends once the lock is released.
struct Offer {
  std::string phone_id;
  std::string public_key;
  std::string nonce;
};

// A presence that is missing, not an object or without a text "platform" counts as not Android;
// the comparison is case-sensitive.
bool is_android(const json::Value* presence) {
  if (presence == nullptr || !presence->is_object()) return false;
  const json::Value* platform = presence->find("platform");
  return platform != nullptr && platform->as_string() != nullptr && *platform->as_string() == "android";
}

// Installs the active phone of the first known phone online whose stored key has 32 bytes.
bool restore(RelayState& state, const std::vector<PairedPhone>& known, const std::map<std::string, SecretBytes>& keys,
             std::chrono::system_clock::time_point wall_now) {
  // The order of `known` decides when several phones are online. One with no usable key is passed
  // over and the search goes on.
  for (const PairedPhone& phone : known) {
    if (!state.presence.contains(phone.device_id)) continue;
    const auto key = keys.find(phone.device_id);
    if (key == keys.end() || key->second.size() != 32) continue;
    ActivePhone active;
    active.device_id = phone.device_id;
    active.name = phone.name;
    // The stored pair key is not put into the active phone, only the control key derived from it.
    active.control_key = control_key(key->second.view());
    active.online_since = wall_now;
    state.active_phone = std::move(active);
    return true;
  }
  return false;
}

// Makes the pending pairing for an unknown Android phone on USB; none when there is none or the
// key cannot be made (tried again at the next call).
std::optional<Offer> offer(RelayState& state, const std::vector<PairedPhone>& known, Instant now) {
  const auto is_known = [&](const std::string& id) {
    return std::ranges::any_of(known, [&](const PairedPhone& p) { return p.device_id == id; });
  };
  const std::string* chosen = nullptr;
  for (const auto& [id, label] : state.usb) {
    const auto presence = state.presence.find(id);
    if (!is_known(id) && presence != state.presence.end() && is_android(&presence->second)) {
      chosen = &id;
      break;
    }
  }
  if (chosen == nullptr) return std::nullopt;
  auto key = EphemeralKey::generate();
  if (!key) return std::nullopt;
  auto public_key = key->public_key();
  if (!public_key) return std::nullopt;
  std::string nonce(kNonceBytes, '\0');
  // A failed key only postpones the offer, but a failed random source ends the task: the nonce
  // would otherwise still be the zeros it was created with.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size())) != 1) {
    detail::fatal("system RNG");
  }
  // `is_android` has already found this entry and seen that it is an object, so `at` cannot throw.
  // A phone without a text "name" leaves the pending name unset.
  const json::Value& presence = state.presence.at(*chosen);
  const std::string* name = presence.find("name") != nullptr ? presence.find("name")->as_string() : nullptr;
  // Filled completely before it is moved into the state, so a failure above leaves no half-made
  // pairing behind.
  PendingPairing pending;
  pending.private_key = std::move(*key);
  pending.computer_public_key = *public_key;
  pending.phone_id = *chosen;
  if (name != nullptr) pending.phone_name = *name;
  pending.started = now;
  pending.computer_nonce = nonce;
  state.pending_pairing = std::move(pending);
  // Carries copies of what has to be sent, so the caller can let go of the lock; the private key
  // stays in the state.
  return Offer{*chosen, std::move(*public_key), std::move(nonce)};
}

void accept_response(RelayState& state, const std::string& from, const json::Value& payload) {
  if (!state.pending_pairing || state.pending_pairing->phone_id != from) return;
  PendingPairing& pending = *state.pending_pairing;
  // A missing or non-text "pub" or "nonce" reads as the empty text: no bytes.
  const auto phone_key = from_canonical_base64(text_member(payload, "pub"));
  const auto phone_nonce = from_canonical_base64(text_member(payload, "nonce"));
  // A reply that does not decode leaves the private key unspent, so a later, well-formed one can
  // still complete the pairing.
  if (!phone_key || !phone_nonce) return;
  if (!pending.private_key) return;  // a second "pair_resp"
  const EphemeralKey key = std::move(*pending.private_key);
  // Moving the key out leaves the optional engaged around an empty key. This reset is what lets
  // the check above recognise a second reply, which would otherwise replace the pair key and the
  // code.
  pending.private_key.reset();
  auto secret = agree_phone_key(key, *phone_key);
  if (!secret) {
    // The private key is spent by now, so this pairing cannot continue. Dropping it lets the next
    // `start_pairing` make a new offer without waiting for the old one to age.
    state.pending_pairing.reset();
    return;
  }
  pending.pair_key = derive_pair_key(*secret, pending.computer_public_key, *phone_key, pending.computer_nonce, *phone_nonce);
  pending.comparison_code = pairing_code(pending.computer_public_key, *phone_key, pending.computer_nonce, *phone_nonce);
}

}  // namespace

void start_pairing(Relay& relay, RelayAccount& account, const ChannelSink& channel) {
  const std::vector<PairedPhone> known = load_paired_phones(account);
  // The stored keys are read here, so that the provider is never called under the state lock.
  std::map<std::string, SecretBytes> keys;
  for (const PairedPhone& phone : known) {
    // A phone with no stored value gets no entry here, and `restore` then skips it.
    if (auto stored = account.load_value(std::string(kPairKeyPrefix) + phone.device_id)) {
      keys.emplace(phone.device_id, SecretBytes(std::move(*stored)));
    }
  }
  // Declared outside the block so that the offer outlives the state guard, which is released
  // before the channel is asked for.
  std::optional<Offer> made;
  {
    Relay::StateGuard state = relay.lock_state();
    if (state->active_phone) return;
    // Tried before the pending offer is looked at, so a known phone coming online is restored even
    // while an offer to another one is waiting.
    if (restore(*state, known, keys, relay.wall_now())) return;
    const Instant now = relay.clock().now();
    // A recent offer is left alone: replacing it at each scan would discard the private key that
    // the phone's reply needs.
    if (state->pending_pairing &&
        !at_least_since(state->pending_pairing->started, now, relay.timings().pairing_offer)) {
      return;
    }
    // The expired pairing goes even when no phone qualifies for a new offer, so a late reply to it
    // finds nothing to match.
    state->pending_pairing.reset();
    made = offer(*state, known, now);
  }
  if (!made) return;
  auto send = channel();
  if (!send) return;  // the offer stays pending, unsent, until it is replaced
  (*send)(kPairRequest, json::Object{{"to", made->phone_id},
                                     {"from", account.device_id()},
                                     {"name", account.device_name()},
                                     {"pub", to_base64(made->public_key)},
                                     {"nonce", to_base64(made->nonce)}});
}

void handle_pairing_reply(Relay& relay, RelayAccount& account, std::string_view event, const json::Value& payload) {
  const std::string own_id = account.device_id();
  const json::Value* to = payload.find("to");
  // Messages for other computers are dropped here, before the lock is taken.
  if (to == nullptr || to->as_string() == nullptr || *to->as_string() != own_id) return;
  const std::string from(text_member(payload, "from"));
  if (event == kPairResponse) {
    Relay::StateGuard state = relay.lock_state();
    accept_response(*state, from, payload);
  } else if (event == kPairOk) {
    Relay::StateGuard state = relay.lock_state();
    if (!state->pending_pairing || state->pending_pairing->phone_id != from) return;
    const json::Value* id = payload.find("pairingId");
    // A missing or non-text id clears one recorded earlier instead of keeping it.
    state->pending_pairing->phone_pairing_id =
        id != nullptr && id->as_string() != nullptr ? std::optional<std::string>(*id->as_string()) : std::nullopt;
  } else if (event == kPairNo) {
    Relay::StateGuard state = relay.lock_state();
    if (!state->pending_pairing || state->pending_pairing->phone_id != from) return;
    // Dropping the pairing also discards its keys and its comparison code; the message set next is
    // what remains of it.
    state->pending_pairing.reset();
    state->pairing_message = std::string(kPairingDeclinedOnPhone);
  } else if (event == kSync) {
    Relay::StateGuard state = relay.lock_state();
    // This branch does not consult the pending pairing: the called function compares `from` with
    // the active phone. An absent "ct" is passed on as empty text.
    detail::accept_phone_status(*state, own_id, from, text_member(payload, "ct"), relay.clock().now());
  }
}

}  // namespace nuvex::engine::relay::wire
