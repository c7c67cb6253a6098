#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-native-host/registration/browser.hpp"
#include "nuvex-native-host/registration/host_registry.hpp"

// What is registered for each browser, and whether it starts this host.
namespace nuvex::native_host::registration {

// One browser's row, as the host's status command prints it and the integration page shows it.
struct BrowserStatus {
  Browser browser = Browser::Chrome;
  std::string name;
  bool installed = false;
  bool supported = true;
  // The key names a readable manifest with this host's name, the type "stdio" and a path.
  bool registered = false;
  std::optional<std::string> manifest_path;  // what the key names, when it can be read
  bool points_to_this_host = false;
  std::vector<std::string> allowed;  // the manifest's allowed list; empty unless registered
  std::string location;              // the browser's manifest folder
  std::optional<std::string> note;
  friend bool operator==(const BrowserStatus&, const BrowserStatus&) = default;
};

constexpr auto json_record(std::type_identity<BrowserStatus>) {
  using json::field;
  using S = BrowserStatus;
  return json::record<S>("BrowserStatus", field("browser", &S::browser), field("name", &S::name),
                         field("installed", &S::installed), field("supported", &S::supported),
                         field("registered", &S::registered), field("manifestPath", &S::manifest_path),
                         field("pointsToThisHost", &S::points_to_this_host), field("allowed", &S::allowed),
                         field("location", &S::location), field("note", &S::note));
}

// The state of one browser against the expected host program. Never fails: whatever cannot be
// read leaves its fields false, null or empty.
BrowserStatus browser_status(Browser browser, const std::filesystem::path& host, const platform::Environment& env,
                             const HostRegistry& registry);

// One row per browser in the order given (all in the default order when empty).
std::vector<BrowserStatus> browser_statuses(std::span<const Browser> browsers, const std::filesystem::path& host,
                                            const platform::Environment& env, const HostRegistry& registry);

// The allowed list of a manifest file (`allowed_origins`, else `allowed_extensions`); empty when
// the file cannot be read or is not a JSON object.
std::vector<std::string> manifest_allowed_list(const std::filesystem::path& file);

// Whether two program paths name the same file: both through realpath (kept as given when that
// fails), then compared exactly, since names here are case-sensitive.
bool same_host_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace nuvex::native_host::registration
