#pragma once

#include "app/integration/integration_site.hpp"

namespace nuvex::app::integration {

// The start-up registration: `ensure_integration` once. A success is dropped without a word; a
// failure is logged at warning level as "native messaging registration failed: <error>" and
// nothing is shown (the pages see the state through the integration status).
void register_native_host_task(const IntegrationSite& site);

}  // namespace nuvex::app::integration
