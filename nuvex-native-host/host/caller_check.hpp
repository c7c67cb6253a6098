#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Who may use the host: only the extensions this build serves.
namespace nuvex::native_host::host {

inline constexpr std::string_view kExtraIdsVariable = "VANDU_EXTENSION_IDS";

// The value of VANDU_EXTENSION_IDS split at every comma, each entry unchanged; empty when the
// variable is unset or not valid UTF-8.
std::vector<std::string> extra_extension_ids(const std::optional<std::string>& value);

// The caller text, trimmed: "chrome-extension://<id>" with any trailing slashes, or a bare id
// (Firefox passes its id after the manifest path). True when the id is one of the built-in
// Chrome ids, the built-in Firefox id, or a non-empty trimmed extra id; exact, case counts. No
// caller, and a "moz-extension://" origin (which carries no id), serve nobody.
bool is_allowed_caller(const std::optional<std::string>& caller, const std::vector<std::string>& extra_ids);

// The extra ids the host serves: those of VANDU_EXTENSION_IDS (`variable`), then those the family
// manifests in `manifest_folder` allow (the data folder's, where the program registers the host
// and where a user may add an extension by hand: the browser starts the host for those, so the
// host must not turn them away).
std::vector<std::string> served_extra_ids(const std::optional<std::string>& variable,
                                          const std::filesystem::path& manifest_folder);

}  // namespace nuvex::native_host::host
