#pragma once

#include <string_view>

#include "nuvex-engine/relay/relay_account.hpp"
#include "nuvex-engine/relay/wire/channel_sink.hpp"

namespace nuvex::engine::relay {
class Relay;
}

namespace nuvex::engine::relay::service {

inline constexpr std::string_view kOtherAccountPhone = "The phone is signed into a different VANDU account";

// Completes the pending pairing once both sides approved it: a phone pairing id that does not
// belong to the pair key drops it silently; a phone of another account drops it with a message;
// otherwise the pair key and the known phones are stored, "pair_ok" goes to the phone and the
// pairing is done. A failed account check changes nothing (the next tick asks again).
void complete_pairing(Relay& relay, RelayAccount& account, const wire::ChannelSink& channel);

}  // namespace nuvex::engine::relay::service
