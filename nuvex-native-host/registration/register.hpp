#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-native-host/registration/browser.hpp"
#include "nuvex-native-host/registration/browser_status.hpp"
#include "nuvex-native-host/registration/host_registry.hpp"
#include "nuvex-native-host/registration/registration_error.hpp"

// Registering the host with browsers and removing it again.
namespace nuvex::native_host::registration {

// What registration reads and changes: the user's folders (through `env`), the browsers' keys,
// and the manifest folder used when a call names none (the data folder's "native-messaging").
struct RegistrationSite {
  const platform::Environment& env;
  HostRegistry& registry;
  std::filesystem::path default_manifest_folder;
};

// The running process's site: its environment, the browsers' link folders and the data folder
// found from the running program.
RegistrationSite process_site();

struct RegisterOptions {
  std::vector<Browser> browsers;  // in this order; empty: all, in the default order
  std::filesystem::path host;     // the manifests' `path`; judges pointsToThisHost in the result
  std::vector<std::string> chrome_extension_ids;
  std::vector<std::string> firefox_extension_ids;
  std::optional<std::filesystem::path> manifest_folder;  // none: the site's default
};

// For each browser in turn: its family manifest is written unless it already holds the same
// bytes, and its key is made to name the manifest unless it already does. Stops at the first
// failure, leaving earlier browsers registered; on success the rows of the same browsers.
std::expected<std::vector<BrowserStatus>, RegistrationError> register_browsers(const RegisterOptions& options,
                                                                               const RegistrationSite& site);

// Removes each selected browser's key, unless another browser that is not selected reads the
// same key; removes a family manifest only when every browser of the family is selected. A
// missing key or manifest is no error, nor is a manifest that cannot be removed. The rows of the
// same browsers, judged against no host.
std::expected<std::vector<BrowserStatus>, RegistrationError> unregister_browsers(
    std::span<const Browser> browsers, const std::optional<std::filesystem::path>& manifest_folder,
    const RegistrationSite& site);

}  // namespace nuvex::native_host::registration
