#pragma once

#include <optional>
#include <string_view>

// Pages of two video sites that list posts rather than show one video: the video tool cannot
// tell which video is meant there, so the extension shows a hint instead of probing.
namespace nuvex::core::capture {

inline constexpr std::string_view kLinkedInPageHint =
    "Vandu can't tell which LinkedIn post this video belongs to here. Open the post itself "
    "(\u00B7\u00B7\u00B7 \u203A Copy link to post) and try there.";
inline constexpr std::string_view kInstagramPageHint =
    "This Instagram page lists posts. Point at the video inside a post, or open the post.";

// The hint for a page address, by its normalized host (`normalize_host`): on LinkedIn, outside
// "/feed/update/", a page whose first path segment is empty (the home page) or one of the listing
// sections (in, feed, jobs, company, ...); on Instagram, a page with no path segment "p", "tv",
// "reel", "reels" or "stories". None for any other page or an address without a host.
std::optional<std::string_view> video_page_hint(std::string_view page_url);

}  // namespace nuvex::core::capture
