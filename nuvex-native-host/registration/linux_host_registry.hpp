#pragma once

#include "nuvex-native-host/registration/host_registry.hpp"

namespace nuvex::native_host::registration {

// Keys as the browsers read them here: the key is a symbolic link to the manifest. Reading is
// readlink (a regular file in its place names itself); writing makes the key's folder with its
// parents, the link under a temporary sibling name and renames it over the key, so a browser
// never sees a half-made key; removing unlinks it.
class LinuxHostRegistry final : public HostRegistry {
 public:
  std::expected<std::filesystem::path, std::error_code> read(const std::filesystem::path& key) const override;
  std::expected<void, RegistrationError> write(const std::filesystem::path& key,
                                               const std::filesystem::path& manifest) override;
  std::expected<void, RegistrationError> remove(const std::filesystem::path& key) override;
};

// Makes `folder` and its missing parents; an error names `folder`.
std::expected<void, RegistrationError> make_folders(const std::filesystem::path& folder);

}  // namespace nuvex::native_host::registration
