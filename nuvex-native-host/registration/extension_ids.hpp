#pragma once

#include <string>
#include <string_view>
#include <vector>

// The browser extensions this build serves, from the build's settings. The caller check and the
// manifests both use these lists.
namespace nuvex::native_host::registration {

// The built-in Chrome id, then each further id of the build settings that, trimmed, is 32
// letters from a to p and not yet listed.
std::vector<std::string> allowed_chrome_extension_ids();

// The built-in Firefox id alone.
std::vector<std::string> allowed_firefox_extension_ids();

// The built-in ids themselves.
std::string_view builtin_chrome_extension_id();
std::string_view builtin_firefox_extension_id();

// Whether `id` is 32 letters from a to p, the form of a Chrome extension id.
bool is_chrome_extension_id(std::string_view id);

// The Chrome list as allowed_chrome_extension_ids builds it, from given values.
std::vector<std::string> chrome_extension_ids(std::string_view builtin, std::string_view extra1, std::string_view extra2);

}  // namespace nuvex::native_host::registration
