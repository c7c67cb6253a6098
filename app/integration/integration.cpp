#include "app/integration/integration.hpp"

#include <system_error>

#include "app/integration/host_copy.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-native-host/paths/data_dir.hpp"
#include "nuvex-native-host/registration/extension_ids.hpp"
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

IntegrationStatus build_integration_status(const IntegrationSite& site) {
  auto host = install_native_host(site);
  IntegrationStatus status;
  status.host_path = text::to_valid_utf8(host.native());
  status.host_exists = file_exists(host);
  status.browsers = reg::browser_statuses({}, host, site.env, site.registry);
  status.extension_id = std::string(reg::builtin_chrome_extension_id());
  status.firefox_extension_id = std::string(reg::builtin_firefox_extension_id());
  status.allowed_extension_ids = reg::allowed_chrome_extension_ids();
  return status;
}

std::expected<IntegrationStatus, std::string> ensure_integration(const IntegrationSite& site) {
  auto host = install_native_host(site);
  if (!file_exists(host)) return std::unexpected("Native host not found at " + text::to_valid_utf8(host.native()));
  reg::RegisterOptions options{
      {}, host, reg::allowed_chrome_extension_ids(), reg::allowed_firefox_extension_ids(), std::nullopt};
  if (auto registered = reg::register_browsers(options, registration_site(site)); !registered) {
    return std::unexpected(registered.error().message());
  }
  return build_integration_status(site);
}

}  // namespace nuvex::app::integration
