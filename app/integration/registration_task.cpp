#include "app/integration/registration_task.hpp"

#include "app/integration/integration.hpp"
#include "app/integration/log_target.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::integration {

void register_native_host_task(const IntegrationSite& site) {
  if (auto status = ensure_integration(site); !status) {
    log::warn(kIntegrationTarget, "native messaging registration failed: " + status.error());
  }
}

}  // namespace nuvex::app::integration
