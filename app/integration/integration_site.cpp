/*
 * Gathers the running process's surroundings into an IntegrationSite. The environment and registry
 * are static because the site holds only references to them, which must outlive every copy.
 */
#include "app/integration/integration_site.hpp"

#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-native-host/registration/linux_host_registry.hpp"

namespace nuvex::app::integration {

IntegrationSite process_integration_site() {
  static const platform::ProcessEnvironment env;
  static native_host::registration::LinuxHostRegistry registry;
  return IntegrationSite{env, registry, platform::program_path(), platform::app_data_dir(env, platform::program_dir())};
}

}  // namespace nuvex::app::integration
