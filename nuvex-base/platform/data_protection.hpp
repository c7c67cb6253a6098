#pragma once

#include <array>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "nuvex-base/platform/environment.hpp"

namespace nuvex::platform {

// Protection of secrets at rest under the current user, the stand-in for the per-user data
// protection of other systems. A protected value is text: a marker followed by the base64 of a
// nonce and the sealed bytes, so it can sit in a JSON string and be told apart from a plain value.
class DataProtection {
 public:
  virtual ~DataProtection() = default;
  // The protected form of the plain text.
  virtual std::expected<std::string, std::string> protect(std::string_view plain) const = 0;
  // The plain text of a protected value. Text that is not in protected form is returned as it is;
  // a protected value that cannot be opened (made under another key) gives "".
  virtual std::string unprotect(std::string_view text) const = 0;

  static bool is_protected(std::string_view text);
};

// Seals with a 32-byte key kept in a file readable by the user alone (mode 0600 in a 0700 folder),
// created with a random key on first use.
class KeyFileProtection final : public DataProtection {
 public:
  static constexpr std::string_view kKeyFileName = "protect.key";

  // Loads the key from the folder, creating folder and key when missing.
  static std::expected<KeyFileProtection, std::string> open(const std::filesystem::path& folder);

  std::expected<std::string, std::string> protect(std::string_view plain) const override;
  std::string unprotect(std::string_view text) const override;

 private:
  explicit KeyFileProtection(const std::array<unsigned char, 32>& key) : key_(key) {}
  std::array<unsigned char, 32> key_;
};

// The folder of the current user's protection key: the account folder "Vandu" under the state home.
std::filesystem::path protection_key_folder(const Environment& env);

}  // namespace nuvex::platform
