#pragma once

#include <expected>
#include <string>

#include "app/integration/integration_site.hpp"
#include "app/integration/integration_status.hpp"

// The application's side of the browser integration: what is registered, and its repair.
namespace nuvex::app::integration {

// The host that is registered (install_native_host) and whether it exists, every browser's row
// against it, the extension ids and the store pages. Never fails; writes nothing unless the
// program runs from an AppImage.
IntegrationStatus build_integration_status(const IntegrationSite& site);

// Registers the host with every browser (built-in ids, default manifest folder), then the
// status. Fails with "Native host not found at <path>" when the host is missing (nothing is
// registered), or with the registration's message (browsers before the failing one stay
// registered).
std::expected<IntegrationStatus, std::string> ensure_integration(const IntegrationSite& site);

}  // namespace nuvex::app::integration
