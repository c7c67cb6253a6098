#pragma once

#include <expected>
#include <string>
#include <vector>

#include "app/integration/integration_site.hpp"
#include "app/integration/integration_status.hpp"

// The application's side of the browser integration: what is registered, and its repair.
namespace nuvex::app::integration {

// The host that is registered (install_native_host) and whether it exists, every browser's row
// against it, the extension ids and the store pages. Never fails; writes nothing unless the
// program runs from an AppImage.
IntegrationStatus build_integration_status(const IntegrationSite& site);

// The extension ids the manifests allow: the built-in ones, then the further ids of
// VANDU_EXTENSION_IDS (Chrome ids to the Chrome list, any other text to the Firefox list), then
// the ids the family manifests in the data folder already allow (registered by hand), each once.
struct RegisteredIds {
  std::vector<std::string> chrome;
  std::vector<std::string> firefox;
};
RegisteredIds ids_to_register(const IntegrationSite& site);

// The browsers of the default order whose own folder exists (a browser that never ran here gets
// no manifest link).
std::vector<native_host::registration::Browser> browsers_to_register(const IntegrationSite& site);

// Registers the host with the browsers of browsers_to_register (first, when the host is not beside
// the program, as in the build tree, "app-path" names the program for the host to start) (the ids of ids_to_register,
// default manifest folder), then the status. Fails with "Native host not found at <path>" when the host is missing (nothing is
// registered), or with the registration's message (browsers before the failing one stay
// registered).
std::expected<IntegrationStatus, std::string> ensure_integration(const IntegrationSite& site);

}  // namespace nuvex::app::integration
