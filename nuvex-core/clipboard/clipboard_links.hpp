#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nuvex::core::clipboard {

inline constexpr std::size_t kMaxClipboardLinks = 200;

// The download links in copied text, in order of appearance, at most kMaxClipboardLinks: magnet
// links, and http, https and ftp links whose file extension is in `extensions` (ASCII case
// ignored). A link repeated right after itself counts once.
std::vector<std::string> clipboard_links(std::string_view text, const std::vector<std::string>& extensions);

}  // namespace nuvex::core::clipboard
