#pragma once

#include <string_view>

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/relay_account.hpp"
#include "nuvex-engine/relay/wire/channel_sink.hpp"

namespace nuvex::engine::relay {
class Relay;
}

// Pairing a phone and the messages the phone sends this computer over the realtime channel.
namespace nuvex::engine::relay::wire {

// The wire messages' event names.
inline constexpr std::string_view kPairRequest = "pair_req";
inline constexpr std::string_view kPairResponse = "pair_resp";
inline constexpr std::string_view kPairOk = "pair_ok";
inline constexpr std::string_view kPairNo = "pair_no";
inline constexpr std::string_view kSync = "sync";

inline constexpr std::string_view kPairingDeclinedOnPhone = "Pairing was declined on the phone";

// After each USB scan: with no active phone, restores the first known phone that is online and
// has a stored 32-byte pair key; failing that, offers a pairing ("pair_req") to an Android phone
// attached over USB, online and not known, unless an offer younger than the offer age stands.
// Reads the known phones and their keys before the "relay state lock", sends after it.
void start_pairing(Relay& relay, RelayAccount& account, const ChannelSink& channel);
inline void start_pairing(Relay& relay, RelayAccount& account) { start_pairing(relay, account, relay_channel_sink(relay)); }

// One broadcast the channel delivered. Only messages addressed to this computer count, and only
// from the phone the pending pairing or the active phone names: "pair_resp" (the key agreement,
// the pair key and the comparison code), "pair_ok" (the phone's pairing id), "pair_no" (drops the
// pairing: "Pairing was declined on the phone") and "sync" (the phone's sealed status, applied
// when its "seq" is above the last accepted one). Everything else is ignored, silently.
void handle_pairing_reply(Relay& relay, RelayAccount& account, std::string_view event, const json::Value& payload);

}  // namespace nuvex::engine::relay::wire
