#pragma once

#include <string>
#include <string_view>

namespace nuvex::log {

// The text shown in place of a secret value.
inline constexpr std::string_view kSecretMask = "***";

// A URL fit for a log line: user name, password, query and fragment removed
// ("https://u:p@host/a?t=1" becomes "https://host/a"). Text without a scheme is cut at the first
// '?' or '#' only.
std::string redact_url(std::string_view url);

}  // namespace nuvex::log
