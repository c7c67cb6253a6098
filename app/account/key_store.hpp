#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nuvex::app::account {

class AccountState;

// The file of key K: folder/keys/<the first 32 lower-case hex digits of SHA-256(K)>.bin.
std::filesystem::path key_file_path(const std::filesystem::path& folder, std::string_view key);

// The stored value of `key`; none when missing, unreadable, not sealed or sealed under another key.
std::optional<std::string> load_value(const AccountState& account, std::string_view key);

// Seals and stores the value (the "keys" folder made 0700 when missing), or with none deletes it.
// Failures are logged by key digest, never with the value.
void store_value(const AccountState& account, std::string_view key, const std::optional<std::string>& value);

}  // namespace nuvex::app::account
