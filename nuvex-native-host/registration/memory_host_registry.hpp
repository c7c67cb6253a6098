/*
 * Declares a key store that lives in maps instead of the file system, together with the means to
 * inspect it and to provoke write errors. Reads and removals ignore the provoked errors.
 */
#pragma once

#include <cstddef>
#include <map>

#include "nuvex-native-host/registration/host_registry.hpp"

namespace nuvex::native_host::registration {

// Keys in memory, for tests: counts writes and removals, and fails the write of one key when
// told to.
class MemoryHostRegistry final : public HostRegistry {
 public:
  std::expected<std::filesystem::path, std::error_code> read(const std::filesystem::path& key) const override;
  std::expected<void, RegistrationError> write(const std::filesystem::path& key,
                                               const std::filesystem::path& manifest) override;
  std::expected<void, RegistrationError> remove(const std::filesystem::path& key) override;

  // The failure lasts as long as the object; a second call for the same key replaces its code, and
  // other keys can be added.
  void fail_writes_of(std::filesystem::path key, std::error_code code) { failing_[std::move(key)] = code; }
  // Refers to the live map, so later writes and removals show through it.
  const std::map<std::filesystem::path, std::filesystem::path>& keys() const { return keys_; }
  std::size_t writes() const { return writes_; }
  std::size_t removals() const { return removals_; }

 private:
  std::map<std::filesystem::path, std::filesystem::path> keys_;
  std::map<std::filesystem::path, std::error_code> failing_;
  // Successful writes only.
  std::size_t writes_ = 0;
  std::size_t removals_ = 0;
};

}  // namespace nuvex::native_host::registration
