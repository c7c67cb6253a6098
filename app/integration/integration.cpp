/*
 * Reports the state of the browser integration and repairs it by registering the host again. Both
 * paths begin with install_native_host, so the status and the manifests speak of the same host.
 * ensure_integration checks the host, picks the browsers, gathers the ids, registers, and ends by
 * building a fresh status, so its answer reflects what was written.
 */
#include "app/integration/integration.hpp"

#include <algorithm>
#include <system_error>

#include "app/integration/browser_launch.hpp"
#include "app/integration/host_copy.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-native-host/host/caller_check.hpp"
#include "nuvex-native-host/paths/data_dir.hpp"
#include "nuvex-native-host/registration/browser_folders.hpp"
#include "nuvex-native-host/registration/browser_status.hpp"
#include "nuvex-native-host/registration/extension_ids.hpp"
#include "nuvex-native-host/registration/manifest.hpp"
#include "nuvex-native-host/registration/manifest_ids.hpp"
#include "nuvex-native-host/registration/register.hpp"

namespace nuvex::app::integration {
namespace {

namespace reg = native_host::registration;

reg::RegistrationSite registration_site(const IntegrationSite& site) {
  return reg::RegistrationSite{site.env, site.registry, native_host::paths::native_messaging_dir(site.data_dir)};
}

bool file_exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

RegisteredIds ids_to_register(const IntegrationSite& site) {
  RegisteredIds ids{reg::allowed_chrome_extension_ids(), reg::allowed_firefox_extension_ids()};
  // The order matters: built-in ids come first, then those of the environment, then those found in
  // existing manifests.
  for (const auto& extra : native_host::host::extra_extension_ids(site.env.get(native_host::host::kExtraIdsVariable))) {
    // Trimmed before the sorting, so that blanks around an entry neither decide its list nor end
    // up in a manifest.
    auto id = text::trim(extra);
    reg::add_extension_id(reg::is_chrome_extension_id(id) ? ids.chrome : ids.firefox, id);
  }
  auto registered = reg::manifest_extension_ids(native_host::paths::native_messaging_dir(site.data_dir));
  for (const auto& id : registered.chrome) reg::add_extension_id(ids.chrome, id);
  for (const auto& id : registered.firefox) reg::add_extension_id(ids.firefox, id);
  return ids;
}

// A browser counts as there by its folder or by its program on $PATH (Debian's Chromium before
// its first run has no folder yet).
bool browser_present(reg::Browser browser, const platform::Environment& env) {
  return reg::browser_folder_exists(browser, env) || browser_program_on_path(reg::browser_key(browser), env);
}

std::vector<reg::Browser> browsers_to_register(const IntegrationSite& site) {
  std::vector<reg::Browser> browsers;
  // Walking the default order keeps the result in that order whatever was found.
  for (auto browser : reg::kDefaultOrder) {
    if (browser_present(browser, site.env)) browsers.push_back(browser);
  }
  return browsers;
}

IntegrationStatus build_integration_status(const IntegrationSite& site) {
  auto host = install_native_host(site);
  IntegrationStatus status;
  status.host_path = text::to_valid_utf8(host.native());
  status.host_exists = file_exists(host);
  status.browsers = reg::browser_statuses({}, host, site.env, site.registry);
  for (reg::BrowserStatus& row : status.browsers) {
    // Applies the same rule as browser_present: a browser installed but never run is shown as
    // installed, just as it is registered. A row already marked is left alone, which saves the
    // search.
    if (!row.installed) row.installed = browser_program_on_path(reg::browser_key(row.browser), site.env);
  }
  status.extension_id = std::string(reg::builtin_chrome_extension_id());
  status.firefox_extension_id = std::string(reg::builtin_firefox_extension_id());
  status.allowed_extension_ids = reg::allowed_chrome_extension_ids();
  return status;
}

std::expected<IntegrationStatus, std::string> ensure_integration(const IntegrationSite& site) {
  auto host = install_native_host(site);
  // Tested before any registration, so existing manifests are left as they were when there is no
  // host to point them to.
  if (!file_exists(host)) return std::unexpected("Native host not found at " + text::to_valid_utf8(host.native()));
  // A host that does not lie beside the program (the build tree's) would not find the program to
  // start: "app-path" names it.
  if (site.program && host.parent_path() != site.program->parent_path() && !site.env.get(kAppImageVariable)) {
    if (auto written = write_app_path(site, site.program->native()); !written) return std::unexpected(written.error());
  }
  auto browsers = browsers_to_register(site);
  if (browsers.empty()) return build_integration_status(site);  // an empty list would mean every browser
  // Gathered before registering, because ids_to_register reads the manifests already in the data
  // folder; ids added there by hand are carried over into the new ones.
  auto ids = ids_to_register(site);
  reg::RegisterOptions options{std::move(browsers), host, std::move(ids.chrome), std::move(ids.firefox), std::nullopt};
  if (auto registered = reg::register_browsers(options, registration_site(site)); !registered) {
    return std::unexpected(registered.error().message());
  }
  // This runs install_native_host a second time. Under an AppImage the copy just made compares
  // equal and is not written again, but "app-path" is.
  return build_integration_status(site);
}

}  // namespace nuvex::app::integration
