#include "nuvex-native-host/registration/browser.hpp"

namespace nuvex::native_host::registration {
namespace {

// Each Chromium-family browser writes "Local State" into its user-data folder, each
// Firefox-family browser "profiles.ini" into its profile root.
constexpr std::string_view kChrome[] = {"google-chrome/Local State"};
constexpr std::string_view kChromeForTesting[] = {"google-chrome-for-testing/Local State"};
constexpr std::string_view kChromium[] = {"chromium/Local State"};
constexpr std::string_view kEdge[] = {"microsoft-edge/Local State"};
constexpr std::string_view kBrave[] = {
    "BraveSoftware/Brave-Browser/Local State",      "BraveSoftware/Brave-Browser-Beta/Local State",
    "BraveSoftware/Brave-Browser-Dev/Local State",  "BraveSoftware/Brave-Browser-Nightly/Local State",
    "BraveSoftware/Brave-Origin/Local State",       "BraveSoftware/Brave-Origin-Beta/Local State",
    "BraveSoftware/Brave-Origin-Dev/Local State",   "BraveSoftware/Brave-Origin-Nightly/Local State"};
constexpr std::string_view kVivaldi[] = {"vivaldi/Local State"};
constexpr std::string_view kOpera[] = {"opera/Local State"};
constexpr std::string_view kHelium[] = {"net.imput.helium/Local State"};
constexpr std::string_view kFirefox[] = {".mozilla/firefox/profiles.ini"};
constexpr std::string_view kZen[] = {".zen/profiles.ini"};
constexpr std::string_view kWaterfox[] = {".waterfox/profiles.ini"};

using enum Browser;
constexpr auto kChromiumFamily = BrowserFamily::Chromium;
constexpr auto kFirefoxFamily = BrowserFamily::Firefox;
using enum FolderRoot;

// In value order. Zen reads Firefox's per-user folder (it has none of its own), so the two
// share one link.
const BrowserInfo kBrowsers[kBrowserCount] = {
    {Chrome, "chrome", "Google Chrome", kChromiumFamily, Config, "google-chrome/NativeMessagingHosts", kChrome, {}},
    {ChromeForTesting, "chrome-for-testing", "Chrome for Testing", kChromiumFamily, Config,
     "google-chrome-for-testing/NativeMessagingHosts", kChromeForTesting, {}},
    {Chromium, "chromium", "Chromium", kChromiumFamily, Config, "chromium/NativeMessagingHosts", kChromium, {}},
    {Edge, "edge", "Microsoft Edge", kChromiumFamily, Config, "microsoft-edge/NativeMessagingHosts", kEdge, {}},
    {Brave, "brave", "Brave", kChromiumFamily, Config, "BraveSoftware/Brave-Browser/NativeMessagingHosts", kBrave, {}},
    {Vivaldi, "vivaldi", "Vivaldi", kChromiumFamily, Config, "vivaldi/NativeMessagingHosts", kVivaldi, {}},
    {Opera, "opera", "Opera", kChromiumFamily, Config, "opera/NativeMessagingHosts", kOpera, {}},
    {Helium, "helium", "Helium", kChromiumFamily, Config, "net.imput.helium/NativeMessagingHosts", kHelium, {}},
    {Firefox, "firefox", "Mozilla Firefox", kFirefoxFamily, Home, ".mozilla/native-messaging-hosts", kFirefox, {}},
    {Zen, "zen", "Zen Browser", kFirefoxFamily, Home, ".mozilla/native-messaging-hosts", kZen,
     "uses Firefox's native-messaging folder"},
    {Waterfox, "waterfox", "Waterfox", kFirefoxFamily, Home, ".waterfox/native-messaging-hosts", kWaterfox, {}},
};

}  // namespace

const BrowserInfo& browser_info(Browser browser) { return kBrowsers[static_cast<std::size_t>(browser)]; }

std::string_view browser_key(Browser browser) { return browser_info(browser).key; }

std::span<const Browser> selected_or_all(std::span<const Browser> browsers) {
  return browsers.empty() ? std::span<const Browser>(kDefaultOrder) : browsers;
}

}  // namespace nuvex::native_host::registration
