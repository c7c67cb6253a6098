#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/object_codec.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-native-host/registration/browser_status.hpp"

namespace nuvex::app::integration {

// Store pages of the extension: none is known, so every entry is null.
struct StoreUrls {
  std::optional<std::string> chrome;
  std::optional<std::string> edge;
  std::optional<std::string> firefox;
  friend bool operator==(const StoreUrls&, const StoreUrls&) = default;
};

constexpr auto json_record(std::type_identity<StoreUrls>) {
  using json::field;
  return json::record<StoreUrls>("StoreUrls", field("chrome", &StoreUrls::chrome), field("edge", &StoreUrls::edge),
                                 field("firefox", &StoreUrls::firefox));
}

// The browser integration as the settings pages show it, built fresh at every request. The
// fields from `last_seen` on are the extension's presence, filled in by the integration commands
// from the extension's own records; the status itself leaves them at their defaults.
struct IntegrationStatus {
  std::string host_path;  // the host program that is registered
  bool host_exists = false;
  std::vector<native_host::registration::BrowserStatus> browsers;  // all eleven, in the default order
  std::string extension_id;                                        // the built-in Chrome id
  std::string firefox_extension_id;
  std::vector<std::string> allowed_extension_ids;  // the Chrome ids the manifests allow
  StoreUrls store_urls;
  std::optional<std::uint64_t> last_seen;  // ms since the epoch
  bool extension_connected = false;
  std::optional<std::string> extension_version;
  std::optional<std::string> extension_install_type;
  bool extension_outdated = false;
  std::string app_version;
  json::Value extension_browsers = json::Object{};  // an object: browser id -> ms of its last hello
  std::uint64_t now = 0;                            // ms since the epoch
  friend bool operator==(const IntegrationStatus&, const IntegrationStatus&) = default;
};

constexpr auto json_record(std::type_identity<IntegrationStatus>) {
  using json::field;
  using S = IntegrationStatus;
  return json::record<S>(
      "IntegrationStatus", field("hostPath", &S::host_path), field("hostExists", &S::host_exists),
      field("browsers", &S::browsers), field("extensionId", &S::extension_id),
      field("firefoxExtensionId", &S::firefox_extension_id), field("allowedExtensionIds", &S::allowed_extension_ids),
      field("storeUrls", &S::store_urls), field("lastSeen", &S::last_seen),
      field("extensionConnected", &S::extension_connected), field("extensionVersion", &S::extension_version),
      field("extensionInstallType", &S::extension_install_type), field("extensionOutdated", &S::extension_outdated),
      field("appVersion", &S::app_version), field<json::ObjectCodec>("extensionBrowsers", &S::extension_browsers),
      field("now", &S::now));
}

}  // namespace nuvex::app::integration
