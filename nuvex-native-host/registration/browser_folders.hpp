#pragma once

#include <filesystem>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-native-host/registration/browser.hpp"

// Where on this system each browser looks for the host, and whether it has a profile.
namespace nuvex::native_host::registration {

// The folder the browser reads native-messaging manifests from (its "location").
std::filesystem::path browser_manifest_folder(Browser browser, const platform::Environment& env);

// The browser's key: the entry "com.quorvale.vandu.json" in its manifest folder, a link to the
// family manifest.
std::filesystem::path browser_key_path(Browser browser, const platform::Environment& env);

// Whether the browser's own folder, the one that holds its manifest folder (~/.config/chromium,
// ~/.mozilla, ...), exists: a browser that never ran on this account has none.
bool browser_folder_exists(Browser browser, const platform::Environment& env);

// Whether one of the browser's profile markers exists.
bool browser_installed(Browser browser, const platform::Environment& env);

}  // namespace nuvex::native_host::registration
