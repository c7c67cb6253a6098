#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "app/records/add_url_args.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"

// The address the add-URL window sends, and the download the capture flow takes from it.
namespace nuvex::app::commands::add {

inline constexpr std::string_view kEnterAnAddress = "Enter an address";
inline constexpr std::string_view kAddressMustStart =
    "The address must start with http://, https://, ftp:// or magnet:";

// The text without Unicode white space at both ends; refused when nothing is left ("Enter an
// address") or when it holds "://" nowhere and does not begin with the lower-case "magnet:"
// (any scheme in any case passes by its "://", as does text with "://" after other words).
std::expected<std::string, std::string> typed_address(std::string_view typed);

// The download add_url hands to the capture flow: the checked address, the file name and the
// user name unless empty, the referrer and the password exactly as they came; nothing else.
std::expected<core::manager::capture::NewDownload, std::string> typed_download(const records::AddUrlArgs& args);

// Whether a word is taken as a link: "://" anywhere, or the lower-case prefix "magnet:".
bool looks_like_link(std::string_view word);

}  // namespace nuvex::app::commands::add
