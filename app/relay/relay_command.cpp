#include "app/relay/relay_command.hpp"

#include <array>
#include <optional>
#include <utility>

#include "app/relay/log_target.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/stored_values.hpp"
#include "nuvex-engine/relay/wire/pairing.hpp"

namespace nuvex::app::relay {
namespace {

using engine::relay::Relay;
using Outcome = std::expected<void, std::string>;

Outcome set_paused(Relay& relay, bool paused) {
  relay.lock_state()->paused = paused;
  return {};
}

Outcome pause(Relay& relay) { return set_paused(relay, true); }
Outcome resume(Relay& relay) { return set_paused(relay, false); }

Outcome enable(Relay& relay) {
  relay.set_enabled(true);
  return {};
}

// The switch off and its stored entry gone (`set_enabled` deletes "relay-enabled"), then every
// open lease handed back.
Outcome disable(Relay& relay) {
  relay.set_enabled(false);
  relay.abort_leases(kRelayDisabledReason);
  return {};
}

// Forgets the active phone: its leases handed back, its pair key and its entry of the known
// phones deleted. Without a phone nothing changes. Without a provider to forget it in, the phone
// and its leases still go: a lease left open would keep its range waiting on a phone the relay no
// longer works with, downloaded by nobody.
Outcome disconnect(Relay& relay) {
  // The provider is read before the state lock: the two locks are never held together.
  auto provider = relay.account();
  std::optional<engine::relay::ActivePhone> phone;
  {
    auto state = relay.lock_state();
    phone = std::exchange(state->active_phone, std::nullopt);
    if (!phone) return {};
    relay.abort_leases(*state, kPhoneRemovedReason);
  }
  if (provider) engine::relay::forget_paired_phone(*provider, phone->device_id);
  return {};
}

Outcome approve_pairing(Relay& relay) {
  auto state = relay.lock_state();
  if (!state->pending_pairing || !state->pending_pairing->comparison_code) {
    return std::unexpected(std::string(kNoPairingWaiting));
  }
  state->pending_pairing->approved_here = true;
  return {};
}

// Drops the pending pairing and, with a channel and a provider, tells the phone "pair_no".
Outcome reject_pairing(Relay& relay) {
  std::string phone_id;
  {
    auto state = relay.lock_state();
    if (!state->pending_pairing) return std::unexpected(std::string(kNoPairingWaiting));
    phone_id = std::exchange(state->pending_pairing, std::nullopt)->phone_id;
  }
  auto channel = relay.channel();
  auto provider = relay.account();
  const bool sent = channel && provider &&
                    channel->broadcast(engine::relay::wire::kPairNo,
                                       json::Object{{"from", provider->device_id()}, {"to", phone_id}});
  if (!sent) log::info(kRelayLogTarget, "pair_no not sent: no channel", {{"phone", phone_id}});
  return {};
}

Outcome acknowledge_same_network(Relay& relay) {
  relay.lock_state()->same_network_acknowledged = true;
  return {};
}

struct SubCommand {
  std::string_view name;
  Outcome (*run)(Relay&);
};

constexpr std::array kSubCommands{
    SubCommand{"pause", pause},
    SubCommand{"resume", resume},
    SubCommand{"enable", enable},
    SubCommand{"disable", disable},
    SubCommand{"disconnect", disconnect},
    SubCommand{"forget_phone", disconnect},
    SubCommand{"approve_pairing", approve_pairing},
    SubCommand{"reject_pairing", reject_pairing},
    SubCommand{"acknowledge_same_network", acknowledge_same_network},
};

}  // namespace

std::expected<void, std::string> relay_command(engine::relay::Relay& relay, std::string_view command) {
  for (const SubCommand& sub : kSubCommands) {
    if (sub.name != command) continue;
    Outcome done = sub.run(relay);
    if (done) relay.notify_change();  // every lock is let go by now
    return done;
  }
  return std::unexpected(std::string(kUnknownRelayCommand));
}

}  // namespace nuvex::app::relay
