#pragma once

#include <expected>
#include <string>
#include <string_view>

// The address the add-URL window sends, as the capture flow takes it.
namespace nuvex::app::commands::add {

inline constexpr std::string_view kEnterAnAddress = "Enter an address";
inline constexpr std::string_view kAddressMustStart =
    "The address must start with http://, https://, ftp:// or magnet:";

// The text without Unicode white space at both ends; refused when nothing is left ("Enter an
// address") or when it holds "://" nowhere and does not begin with the lower-case "magnet:"
// (any scheme in any case passes by its "://", as does text with "://" after other words).
std::expected<std::string, std::string> typed_address(std::string_view typed);

// Whether a word is taken as a link: "://" anywhere, or the lower-case prefix "magnet:".
bool looks_like_link(std::string_view word);

}  // namespace nuvex::app::commands::add
