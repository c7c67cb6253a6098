#pragma once

#include "app/integration/integration_status.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::app::commands {

// Adds what the Core knows of the browser extension to an integration status: when it was last
// heard from (`lastSeen`, null when never), whether that is under ten minutes before now on the
// Core's clock, its reported version and install type, whether it is outdated, this program's
// version, each browser's last hello, and `now`, read last so the pages measure ages on the same
// clock. Only the short copies inside the Core take its locks.
void add_extension_status(integration::IntegrationStatus& status, const core::manager::core::Core& core);

}  // namespace nuvex::app::commands
