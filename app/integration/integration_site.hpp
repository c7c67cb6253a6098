#pragma once

#include <filesystem>
#include <optional>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-native-host/registration/host_registry.hpp"

namespace nuvex::app::integration {

// What the integration looks at: the environment (APPIMAGE, the user's folders, PATH), the
// browsers' keys, the running program and the data folder.
struct IntegrationSite {
  const platform::Environment& env;
  native_host::registration::HostRegistry& registry;
  std::optional<std::filesystem::path> program;  // none when the running program cannot be read
  std::filesystem::path data_dir;
};

// The running process: its environment, the browsers' link folders, /proc/self/exe and the
// data folder of the program's rule.
IntegrationSite process_integration_site();

}  // namespace nuvex::app::integration
