/*
 * Converts the relay's settings to and from the texts kept in the account's store. The phone list
 * is a single JSON text, so changing one entry means loading, editing and rewriting the whole
 * list.
 */
#include "nuvex-engine/relay/stored_values.hpp"

#include <algorithm>

#include "nuvex-base/json/records.hpp"

namespace nuvex::engine::relay {

bool relay_switch_from_stored(const std::optional<std::string>& stored) {
  return stored.has_value() && *stored == kRelayEnabledOn;
}

std::vector<PairedPhone> paired_phones_from_text(std::string_view text) {
  auto pairs = json::read_text<std::vector<std::pair<std::string, std::string>>>(text);
  // One malformed entry discards the whole list, not just that entry.
  if (!pairs) return {};
  std::vector<PairedPhone> phones;
  phones.reserve(pairs->size());
  for (auto& [id, name] : *pairs) phones.push_back(PairedPhone{std::move(id), std::move(name)});
  return phones;
}

std::string paired_phones_text(const std::vector<PairedPhone>& phones) {
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(phones.size());
  for (const auto& phone : phones) pairs.emplace_back(phone.device_id, phone.name);
  auto text = json::write_text(pairs);
  // A list that cannot be written as JSON becomes "[]", which reads back as no phones.
  return text ? std::move(*text) : std::string("[]");
}

std::vector<PairedPhone> load_paired_phones(const RelayAccount& account) {
  auto stored = account.load_value(std::string(kRelayPhonesKey));
  return stored ? paired_phones_from_text(*stored) : std::vector<PairedPhone>{};
}

void forget_paired_phone(RelayAccount& account, const std::string& device_id) {
  // Storing none deletes the key. It goes first, so stopping midway leaves a listed phone without
  // a key, not a key without a listing.
  account.store_value(std::string(kPairKeyPrefix) + device_id, std::nullopt);
  std::vector<PairedPhone> known = load_paired_phones(account);
  std::erase_if(known, [&](const PairedPhone& p) { return p.device_id == device_id; });
  account.store_value(std::string(kRelayPhonesKey), paired_phones_text(known));
}

}  // namespace nuvex::engine::relay
