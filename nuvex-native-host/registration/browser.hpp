#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"

// The browsers the host registers with, and what the registration knows of each.
namespace nuvex::native_host::registration {

// Stored and sent by value: never renumbered.
enum class Browser : std::uint8_t {
  Chrome = 0,
  ChromeForTesting = 1,
  Chromium = 2,
  Edge = 3,
  Brave = 4,
  Vivaldi = 5,
  Opera = 6,
  Helium = 7,
  Firefox = 8,
  Zen = 9,
  Waterfox = 10,
};

// Decides the family manifest and its list key.
enum class BrowserFamily { Chromium, Firefox };

inline constexpr std::size_t kBrowserCount = 11;

// Written as its key ("chrome", "chrome-for-testing", ...), the command line's browser name too.
constexpr auto json_enum(std::type_identity<Browser>) {
  return json::enumeration<Browser>("BrowserKind", {{Browser::Chrome, "chrome"},
                                                    {Browser::ChromeForTesting, "chrome-for-testing"},
                                                    {Browser::Chromium, "chromium"},
                                                    {Browser::Edge, "edge"},
                                                    {Browser::Brave, "brave"},
                                                    {Browser::Vivaldi, "vivaldi"},
                                                    {Browser::Opera, "opera"},
                                                    {Browser::Helium, "helium"},
                                                    {Browser::Firefox, "firefox"},
                                                    {Browser::Zen, "zen"},
                                                    {Browser::Waterfox, "waterfox"}});
}

// The order used whenever no browser, or the whole set, is asked for.
inline constexpr std::array<Browser, kBrowserCount> kDefaultOrder{
    Browser::Chrome, Browser::Edge,     Browser::Brave,   Browser::Vivaldi, Browser::Opera,   Browser::Helium,
    Browser::Chromium, Browser::ChromeForTesting, Browser::Firefox, Browser::Zen, Browser::Waterfox};

// Which user folder a relative folder of the table below starts from.
enum class FolderRoot {
  Config,  // $XDG_CONFIG_HOME (absolute only), else ~/.config
  Home,    // the home folder
};

// One row of the browser table. A browser reads this host's manifest link in `manifest_folder`;
// it counts as installed when one of `profile_markers` exists (the file a browser writes into
// its profile root on first run, so that a folder made by registration alone proves nothing).
struct BrowserInfo {
  Browser browser;
  std::string_view key;
  std::string_view name;
  BrowserFamily family;
  FolderRoot root;
  std::string_view manifest_folder;
  std::span<const std::string_view> profile_markers;
  std::optional<std::string_view> note;
};

const BrowserInfo& browser_info(Browser browser);

// The browser's key ("chrome", ...).
std::string_view browser_key(Browser browser);

// The browsers as given, or all of them in the default order when the list is empty.
std::span<const Browser> selected_or_all(std::span<const Browser> browsers);

}  // namespace nuvex::native_host::registration
