/*
 * Implements the key store on a map, with the same outcomes for missing keys as the interface asks
 * for. Failures set up beforehand are checked ahead of any change.
 */
#include "nuvex-native-host/registration/memory_host_registry.hpp"

namespace nuvex::native_host::registration {

std::expected<std::filesystem::path, std::error_code> MemoryHostRegistry::read(const std::filesystem::path& key) const {
  auto it = keys_.find(key);
  if (it == keys_.end()) return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
  return it->second;
}

std::expected<void, RegistrationError> MemoryHostRegistry::write(const std::filesystem::path& key,
                                                                 const std::filesystem::path& manifest) {
  // Returns before the counter and the map are touched, so a failed write leaves both as they
  // were.
  if (auto it = failing_.find(key); it != failing_.end()) return std::unexpected(RegistrationError{key, it->second});
  // Rewriting a key with the same manifest counts too, which lets a caller detect needless writes.
  ++writes_;
  keys_[key] = manifest;
  return {};
}

std::expected<void, RegistrationError> MemoryHostRegistry::remove(const std::filesystem::path& key) {
  // Removing a missing key succeeds but is not counted.
  if (keys_.erase(key) > 0) ++removals_;
  return {};
}

}  // namespace nuvex::native_host::registration
