#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace nuvex::engine::relay {
class Relay;
}

// The pages' changes of the relay: one sub-command a call ("pause", "resume", "enable",
// "disable", "disconnect", "forget_phone", "approve_pairing", "reject_pairing",
// "acknowledge_same_network"), matched exactly.
namespace nuvex::app::relay {

inline constexpr std::string_view kUnknownRelayCommand = "Unknown Relay command";
inline constexpr std::string_view kNoPairingWaiting = "No pairing request is waiting";
// The release reasons of the leases a sub-command takes back.
inline constexpr std::string_view kRelayDisabledReason = "Relay disabled";
inline constexpr std::string_view kPhoneRemovedReason = "Phone removed";

// Runs the sub-command. A success wakes the relay's service loop once every lock is let go; a
// failure (`kUnknownRelayCommand`, `kNoPairingWaiting`) changes nothing and wakes nothing.
std::expected<void, std::string> relay_command(engine::relay::Relay& relay, std::string_view command);

}  // namespace nuvex::app::relay
