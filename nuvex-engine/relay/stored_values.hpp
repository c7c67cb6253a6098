#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nuvex-engine/relay/relay_account.hpp"

// The relay's values in the account's protected store on this computer.
namespace nuvex::engine::relay {

inline constexpr std::string_view kRelayEnabledKey = "relay-enabled";
inline constexpr std::string_view kRelayPhonesKey = "relay-phones";
inline constexpr std::string_view kPairKeyPrefix = "relay-pair-";
// The stored form of a switch that is on; a switch that is off has no entry.
inline constexpr std::string_view kRelayEnabledOn = "1";

// A paired phone as "relay-phones" keeps it: its device id and display name.
struct PairedPhone {
  std::string device_id;
  std::string name;
  bool operator==(const PairedPhone&) const = default;
};

// On exactly when the stored text is "1".
bool relay_switch_from_stored(const std::optional<std::string>& stored);

// The phones of a stored "relay-phones" text: an array of [device id, name] pairs of texts.
// Anything else, invalid JSON included, gives an empty list.
std::vector<PairedPhone> paired_phones_from_text(std::string_view text);

// The "relay-phones" text of a list of phones (the form `paired_phones_from_text` reads).
std::string paired_phones_text(const std::vector<PairedPhone>& phones);

// The phones of the provider's "relay-phones"; empty when missing or unreadable.
std::vector<PairedPhone> load_paired_phones(const RelayAccount& account);

// Forgets a phone in the provider: its pair key and its entry of "relay-phones" deleted.
void forget_paired_phone(RelayAccount& account, const std::string& device_id);

}  // namespace nuvex::engine::relay
