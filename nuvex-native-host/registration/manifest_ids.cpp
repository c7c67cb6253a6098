/*
 * Reads back the extension ids listed in the two family manifests and reduces them to bare, unique
 * ids. Chrome entries lose their scheme and slashes, Firefox entries are only trimmed, and both
 * pass through the same duplicate check.
 */
#include "nuvex-native-host/registration/manifest_ids.hpp"

#include <algorithm>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-native-host/registration/browser_status.hpp"
#include "nuvex-native-host/registration/manifest.hpp"

namespace nuvex::native_host::registration {

std::string_view chrome_id_of_origin(std::string_view origin) {
  constexpr std::string_view scheme = "chrome-extension://";
  if (!origin.starts_with(scheme)) return origin;
  origin.remove_prefix(scheme.size());
  while (origin.ends_with('/')) origin.remove_suffix(1);
  return origin;
}

void add_extension_id(std::vector<std::string>& ids, std::string_view id) {
  if (!id.empty() && std::ranges::find(ids, id) == ids.end()) ids.emplace_back(id);
}

ManifestIds manifest_extension_ids(const std::filesystem::path& folder) {
  ManifestIds ids;
  // Any browser of the family would do, since manifest_path looks only at the family.
  for (const auto& origin : manifest_allowed_list(manifest_path(Browser::Chromium, folder))) {
    // Trimming comes first because a leading space would defeat the scheme test. An origin with no
    // id ends up empty and is dropped.
    add_extension_id(ids.chrome, chrome_id_of_origin(text::trim(origin)));
  }
  for (const auto& id : manifest_allowed_list(manifest_path(Browser::Firefox, folder))) {
    add_extension_id(ids.firefox, text::trim(id));
  }
  return ids;
}

}  // namespace nuvex::native_host::registration
