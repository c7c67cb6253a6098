#pragma once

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

}  // namespace nuvex::native_host::host
