#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

#include "nuvex-native-host/registration/registration_error.hpp"

namespace nuvex::native_host::registration {

// Where browsers look up this host: one key per browser location, naming a manifest file. On
// this system a key is an entry in the browser's manifest folder (browser_key_path).
class HostRegistry {
 public:
  virtual ~HostRegistry() = default;
  // The manifest the key names; an error when there is no key or it cannot be read.
  virtual std::expected<std::filesystem::path, std::error_code> read(const std::filesystem::path& key) const = 0;
  // Makes the key name `manifest`, replacing what it named.
  virtual std::expected<void, RegistrationError> write(const std::filesystem::path& key,
                                                       const std::filesystem::path& manifest) = 0;
  // Removes the key; a missing key is not an error.
  virtual std::expected<void, RegistrationError> remove(const std::filesystem::path& key) = 0;
};

}  // namespace nuvex::native_host::registration
