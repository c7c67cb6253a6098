/*
 * Finishes a pairing once the phone and this computer have both agreed to it. It works on a copy
 * of the pending pairing taken under the state lock, because the account check, the storing and
 * the sending run without that lock. Called on each signed-in tick, it returns at once while an
 * approval is outstanding and clears the pending pairing when the outcome is settled.
 */
#include "nuvex-engine/relay/service/pairing_completion.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/stored_values.hpp"
#include "nuvex-engine/relay/wire/key_schedule.hpp"
#include "nuvex-engine/relay/wire/pairing.hpp"

namespace nuvex::engine::relay::service {

namespace {

struct Approved {
  std::string phone_id;
  std::string phone_name;
  wire::SecretBytes pair_key;
  std::string phone_pairing_id;
};

std::optional<Approved> approved_pairing(Relay& relay) {
  auto state = relay.lock_state();
  const auto& pending = state->pending_pairing;
  // The pair key, the phone's pairing id and the local approval can arrive in separate steps;
  // until the three are present there is nothing to complete.
  if (!pending || !pending->pair_key || !pending->phone_pairing_id || !pending->approved_here) return std::nullopt;
  return Approved{pending->phone_id, pending->phone_name, *pending->pair_key, *pending->phone_pairing_id};
}

void remember_phone(Relay& relay, RelayAccount& account, const Approved& pairing) {
  account.store_value(std::string(kPairKeyPrefix) + pairing.phone_id, std::string(pairing.pair_key.view()));
  auto phones = relay.paired_phones();
  // Pairing a known phone again replaces its entry, so a device id is not listed twice and the
  // newest name wins.
  std::erase_if(phones, [&](const PairedPhone& phone) { return phone.device_id == pairing.phone_id; });
  phones.push_back(PairedPhone{pairing.phone_id, pairing.phone_name});
  account.store_value(std::string(kRelayPhonesKey), paired_phones_text(phones));
}

}  // namespace

void complete_pairing(Relay& relay, RelayAccount& account, const wire::ChannelSink& channel) {
  auto pairing = approved_pairing(relay);
  if (!pairing) return;
  // The id derived from the key held here must equal the one the phone sent.
  if (wire::pairing_id(pairing->pair_key) != pairing->phone_pairing_id) {
    relay.lock_state()->pending_pairing.reset();
    return;
  }
  auto belongs = account.paired_devices(pairing->phone_pairing_id, pairing->phone_id);
  // No answer differs from the answer "no": the pending pairing stays, so the check can be
  // repeated.
  if (!belongs) return;
  if (!*belongs) {
    auto state = relay.lock_state();
    state->pending_pairing.reset();
    state->pairing_message = std::string(kOtherAccountPhone);
    return;
  }
  remember_phone(relay, account, *pairing);
  // Sent after the key and the phone list are stored, so the phone is not told of success before
  // this side has recorded it. Without a channel the message is skipped and the pairing still
  // completes.
  if (auto send = channel()) {
    (void)(*send)(wire::kPairOk, json::Object{{"from", account.device_id()},
                                             {"pairingId", pairing->phone_pairing_id},
                                             {"to", pairing->phone_id}});
  }
  auto state = relay.lock_state();
  state->pending_pairing.reset();
  state->pairing_message.reset();
}

}  // namespace nuvex::engine::relay::service
