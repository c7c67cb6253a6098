#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The extensions the family manifests of a manifest folder allow: those the program registered
// and those a user added by hand. The browser starts the host only for them, so the host serves
// them too.
namespace nuvex::native_host::registration {

struct ManifestIds {
  std::vector<std::string> chrome;   // from `allowed_origins`, as bare ids
  std::vector<std::string> firefox;  // `allowed_extensions` as listed
};

// The ids of the two family manifests in `folder`, each trimmed, non-empty and once, in file
// order; a missing or unreadable manifest gives none.
ManifestIds manifest_extension_ids(const std::filesystem::path& folder);

// The id of a "chrome-extension://<id>/" origin, trailing slashes dropped; any other text as it is.
std::string_view chrome_id_of_origin(std::string_view origin);

// Appends `id` unless it is empty or listed already.
void add_extension_id(std::vector<std::string>& ids, std::string_view id);

}  // namespace nuvex::native_host::registration
